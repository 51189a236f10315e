#pragma once
#include <string>

class TClient;

// What the user types: the client's own commands, raw lines, messages to the conversation.
class TCommandProcessor {
public:
    explicit TCommandProcessor(TClient& client) : m_client(client) {}
    void SubmitInputLine(const std::string& line);
    void ProcessInputLine(const std::string& line);
    // Runs one command line of the client's own command language (menu commands, the ban by address).
    void ExecuteCommandLine(const std::string& line);

private:
    TClient& m_client;
};
