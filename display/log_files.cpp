#include "display/log_files.h"

// Log files arrive with the logging module; until then nothing is written.
int TLogFiles::OpenLog(const std::string&) { return -1; }
void TLogFiles::WriteLog(int, const std::string&) {}
void TLogFiles::CloseLog(const std::string&) {}
void TLogFiles::CloseAllLogs() {}
