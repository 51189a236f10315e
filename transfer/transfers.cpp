#include "transfer/transfers.h"

void TTransfers::OpenReceiveWindow() { ++OpenReceiveCalls; }
void TTransfers::AcceptResume() { ++AcceptResumeCalls; }
void TTransfers::ResumeReceive() { ++ResumeReceiveCalls; }
