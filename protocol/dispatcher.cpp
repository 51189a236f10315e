#include "protocol/dispatcher.h"

#include "app/client.h"
#include "display/output_pipeline.h"

// Placeholder until the dispatcher lands: every line is shown raw in the server window.
void TDispatcher::HandleServerLine(const std::string& line) {
    std::string window, text;
    DispatchServerLine(line, window, text);
    if (!text.empty())
        m_client.Output().ShowLine(window, text);
}

void TDispatcher::DispatchServerLine(const std::string& line, std::string& window, std::string& text) {
    DispatchPairs.clear();
    window = ServerWindowName(m_client.Settings());
    text = line;
}

std::string StripColorCodes(const std::string& text) { return text; }
