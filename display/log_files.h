#pragma once
#include <string>

class TClient;

// Conversation logs. OpenLog returns a slot number or -1; a failure switches SaveLog off.
class TLogFiles {
public:
    explicit TLogFiles(TClient& client) : m_client(client) {}
    int OpenLog(const std::string& name);
    void WriteLog(int slot, const std::string& line);
    void CloseLog(const std::string& name);
    void CloseAllLogs();

private:
    TClient& m_client;
};
