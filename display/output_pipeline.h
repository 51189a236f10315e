#pragma once
// The one road of a (window name, text) pair into a tab, and of a protocol line to the server with
// the echo of the user's own messages.
#include <functional>
#include <string>

class TClient;
class IOutputView;

class TOutputPipeline {
public:
    explicit TOutputPipeline(TClient& client) : m_client(client) {}
    void ShowLine(const std::string& window, const std::string& text);
    void SendLine(IOutputView& view, const std::string& line);

    // Tests see every pair as it arrives.
    std::function<void(const std::string&, const std::string&)> ShowLineTap;

    bool OutputBusy = false;
    int LineStart = 0;
    int LineTargetIndex = 0;

private:
    TClient& m_client;
};
