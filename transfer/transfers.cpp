#include "transfer/transfers.h"

void TTransfers::OpenReceiveWindow() { ++OpenReceiveCalls; }
void TTransfers::AcceptResume() { ++AcceptResumeCalls; }
void TTransfers::ResumeReceive() { ++ResumeReceiveCalls; }

// Placeholder until the transfer windows arrive.
void TTransfers::RestoreTransferWindows() {}
