#include "input/command_processor.h"

#include "app/client.h"
#include "display/output_pipeline.h"

void TCommandProcessor::SubmitInputLine(const std::string& line) { ProcessInputLine(line); }

void TCommandProcessor::ExecuteCommandLine(const std::string& line) { ProcessInputLine(line); }

// Placeholder: raw lines after "/" go out as typed, anything else to the active conversation.
void TCommandProcessor::ProcessInputLine(const std::string& line) {
    if (line.empty())
        return;
    auto& view = *m_client.Windows().Active().OutputView;
    if (line[0] == '/')
        m_client.Output().SendLine(view, line.substr(1));
    else if (!m_client.ActiveWindowName.empty())
        m_client.Output().SendLine(view, "PRIVMSG " + m_client.ActiveWindowName + " :" + line);
}
