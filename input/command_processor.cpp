#include "input/command_processor.h"

#include "app/client.h"
#include "app/host.h"
#include "display/output_pipeline.h"
#include "display/window_manager.h"
#include "input/command_templates.h"
#include "input/input_line_edit.h"
#include "input/line_color.h"
#include "input/run_command.h"
#include "plugins/plugins.h"
#include "protocol/server_link.h"
#include "text/text_util.h"

#include <QDateTime>

namespace {

// The first n characters of line, upper-cased, equal prefix (n = prefix length).
bool HasPrefix(const std::string& line, std::string_view prefix) {
    return line.size() >= prefix.size() && UpperCase(line.substr(0, prefix.size())) == prefix;
}

std::string RemoveLineBreaks(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '\r' && c != '\n')
            out.push_back(c);
    return out;
}

struct TCtcpShortcut {
    const char* Prefix;
    const char* Word;
};
constexpr TCtcpShortcut kCtcpShortcuts[] = {
    {"/F ", "FINGER"}, {"/V ", "VERSION"},    {"/S ", "SOUND"},
    {"/T ", "TIME"},   {"/C ", "CLIENTINFO"}, {"/P ", "PING"},
};

} // namespace

TCommandProcessor::TCommandProcessor(TClient& client)
    : RunProgram([](const TProgramStart& s) { StartProgram(s); }), m_client(client) {}

void TCommandProcessor::SubmitInputLine(TShiftState shift) {
    if (!m_client.State().Connected)
        return;
    SendAsNotice = shift == ssCtrl;
    std::string line = RemoveLineBreaks(m_client.Host().InputLineText());
    if (line.empty())
        return;
    if (line[0] != '/' && line[0] != '\x16')
        line = ColoredText(line, m_client.Settings());
    ProcessInputLine(line);
}

void TCommandProcessor::ClearInputLine() {
    m_client.Host().SetInputLineText({});
}

void TCommandProcessor::ProcessInputLine(const std::string& input) {
    auto& state = m_client.State();
    if (!state.Connected)
        return;
    state.OwnLineEntered = true;
    // No caller's text may carry a second protocol line or a NUL: the line is one command.
    std::string line = CleanProtocolLine(input);
    if (line.empty())
        return;
    History.push_back(line);
    ++HistoryCount;
    HistoryPos = HistoryCount;

    if (line[0] != '/') {
        FinalStage((SendAsNotice ? "NOTICE " : "PRIVMSG ") + m_client.ActiveWindowName + " :" + line);
        return;
    }

    if (!NoTemplateExpansion) {
        for (int i = 0; i < kCommandTemplateCount; ++i) {
            std::string word = TemplateCommandWord(CommandTemplates[static_cast<size_t>(i)].Template);
            if (line.size() >= 1 + word.size() && SameText(line.substr(1, word.size()), word)) {
                CommandIndex = i;
                size_t blank = line.find(' ');
                line = "/" + ExpandCommandTemplate(line.substr(blank + 1));
                break;
            }
        }
    }

    const TSettings& settings = m_client.Settings();
    auto rest = [&line](std::string_view prefix) { return line.substr(prefix.size()); };
    const std::string soh = "\x01";

    if (HasPrefix(line, "/AME ") || HasPrefix(line, "/QME ")) {
        SendToWindows(HasPrefix(line, "/AME "), soh + "ACTION " + ColoredText(rest("/AME "), settings) + soh);
        ClearInputLine();
        return;
    }
    if (HasPrefix(line, "/ME ")) {
        FinalStage("PRIVMSG " + m_client.ActiveWindowName + " :" + soh + "ACTION " +
                   ColoredText(rest("/ME "), settings) + soh);
        return;
    }
    if (HasPrefix(line, "/CLEAR")) {
        m_client.Windows().Active().OutputView->Clear();
        ClearInputLine();
        return;
    }
    if (HasPrefix(line, "/AMSG ") || HasPrefix(line, "/QMSG ")) {
        SendToWindows(HasPrefix(line, "/AMSG "), ColoredText(rest("/AMSG "), settings));
        ClearInputLine();
        return;
    }
    if (HasPrefix(line, "/MSG ")) {
        std::string r = rest("/MSG ");
        size_t blank = r.find(' ');
        FinalStage(blank == std::string::npos ? r
                                              : "PRIVMSG " + r.substr(0, blank) + " :" + r.substr(blank + 1));
        return;
    }
    if (HasPrefix(line, "/RAW ")) {
        FinalStage(TrimLeft(rest("/RAW ")));
        return;
    }
    if (HasPrefix(line, "/QUOTE ")) {
        FinalStage(TrimLeft(rest("/QUOTE ")));
        return;
    }
    if (HasPrefix(line, "/PLUGIN ")) {
        std::string r = Trim(rest("/PLUGIN "));
        if (r.empty()) {
            FinalStage({});
            return;
        }
        for (const auto& [name, on] : ParsePluginSwitches(r)) {
            if (on)
                m_client.Plugins().EnablePluginByName(name);
            else
                m_client.Plugins().DisablePluginByName(name);
        }
        ClearInputLine();
        return;
    }
    if (settings.AllowRun && HasPrefix(line, "/RUN ")) {
        std::string r = Trim(rest("/RUN "));
        if (r.empty()) {
            FinalStage({});
            return;
        }
        if (RunProgram)
            RunProgram(ProgramStartOf(SplitRunCommand(r)));
        ClearInputLine();
        return;
    }
    if (HasPrefix(line, "/PARTALL")) {
        FinalStage("JOIN 0");
        return;
    }
    if (HasPrefix(line, "/QUERY ")) {
        std::string r = rest("/QUERY ");
        size_t blank = r.find(' ');
        if (blank == std::string::npos) {
            m_client.WindowManager().OpenPrivateWindow(Trim(r));
            ClearInputLine();
            return;
        }
        std::string nick = r.substr(0, blank);
        m_client.WindowManager().OpenPrivateWindow(nick);
        FinalStage("PRIVMSG " + nick + " :" + r.substr(blank + 1));
        return;
    }
    for (const auto& c : kCtcpShortcuts) {
        if (!HasPrefix(line, c.Prefix))
            continue;
        std::string target = rest(c.Prefix);
        if (target.empty()) {
            FinalStage({});
            return;
        }
        if (target[0] == ':')
            target.erase(0, 1);
        state.OwnLineEntered = UpperCase(target) == UpperCase(settings.Nickname);
        if (std::string_view(c.Word) == "PING") {
            FinalStage("PRIVMSG " + target + " :" + soh + "PING " + state.CtcpPingCookie + soh);
            state.CtcpPingSentAt = QDateTime::currentDateTime();
        } else {
            FinalStage("PRIVMSG " + target + " :" + soh + c.Word + soh);
        }
        return;
    }
    FinalStage(line.substr(1));
}

void TCommandProcessor::SendToWindows(bool channels, const std::string& text) {
    auto& windows = m_client.Windows();
    for (int i = 1; i < windows.Count(); ++i) {
        auto& w = windows.At(i);
        if (static_cast<bool>(w.UserList) != channels)
            continue;
        m_client.Output().SendLine(*w.OutputView, "PRIVMSG " + w.WindowName + " :" + text);
    }
}

void TCommandProcessor::FinalStage(std::string line) {
    auto& state = m_client.State();
    line = CleanProtocolLine(line);
    const std::string upper = UpperCase(line);
    if (upper == "QUIT" || upper.compare(0, 4, "QUIT") == 0) {
        state.UserDisconnect = true;
        if (upper == "QUIT")
            line += " :" + m_client.Settings().QuitMessage;
        m_client.Link().WriteLine(line);
        state.Quitting = true;
        FinishQuit();
        state.Quitting = false;
        ClearInputLine();
        return;
    }
    m_client.Output().SendLine(*m_client.Windows().Active().OutputView, line);
    if (state.NickRejected && upper.compare(0, 5, "NICK ") == 0)
        m_client.Settings().Nickname = Trim(line.substr(line.find(' ')));
    if (upper.compare(0, 5, "JOIN ") == 0)
        m_client.ActiveWindowName = JoinTarget(line);
    ClearInputLine();
}

void TCommandProcessor::FinishQuit() {
    if (m_client.State().Quitting)
        m_client.Link().WaitForServer(QuitWaitMs);
    m_client.Link().Disconnect();
}

void TCommandProcessor::ExecuteCommandLine(const std::string& line) {
    if (!m_client.State().Connected)
        return;
    m_client.Host().SetInputLineText(line);
    NoTemplateExpansion = true;
    SubmitInputLine(0);
    NoTemplateExpansion = false;
}

std::string TCommandProcessor::ExpandCommandTemplate(const std::string& args) const {
    int i = CommandIndex >= 0 && CommandIndex < kCommandTemplateCount ? CommandIndex : 0;
    return ExpandTemplate(CommandTemplates[static_cast<size_t>(i)].Template, args);
}

void TCommandProcessor::UserListDblClick(const std::string* selectedEntry) {
    if (selectedEntry)
        m_client.WindowManager().OpenPrivateWindow(*selectedEntry);
}

std::optional<std::string> TCommandProcessor::HistoryUp() {
    if (HistoryPos < 1 || HistoryPos > static_cast<int>(History.size()))
        return std::nullopt;
    std::string line = StripTrailingLineBreaks(History[static_cast<size_t>(HistoryPos - 1)]);
    if (HistoryPos != 1)
        --HistoryPos;
    return line;
}

std::string TCommandProcessor::HistoryDown() {
    HistoryPos = static_cast<int>(History.size());
    return {};
}

std::vector<std::pair<std::string, bool>> ParsePluginSwitches(const std::string& rest) {
    std::vector<std::pair<std::string, bool>> out;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t p = rest.find(' ', start);
        std::string word = Trim(rest.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (!word.empty()) {
            if (word[0] == '-')
                out.emplace_back(word.substr(1), false);
            else if (word[0] == '+')
                out.emplace_back(word.substr(1), true);
            else
                out.emplace_back(word, true);
        }
        if (p == std::string::npos)
            break;
        start = p + 1;
    }
    return out;
}

std::string JoinTarget(const std::string& line) {
    std::string r = line.size() > 5 ? line.substr(5) : std::string();
    size_t blank = r.find(' ');
    if (blank != std::string::npos)
        return Trim(r.substr(0, blank));
    size_t comma = r.find(',');
    if (comma != std::string::npos)
        return Trim(r.substr(0, comma));
    return r;
}
