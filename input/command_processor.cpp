/*
 * Turns an entered line into protocol lines for the server or into a local action. SubmitInputLine
 * fetches and colours the text, and ProcessInputLine records it, expands a matching template and
 * then tries the built-in commands in order. What none of them takes goes to the server without
 * its slash. Lines for the current conversation and raw commands end in FinalStage, which also
 * handles the side effects of QUIT, NICK and JOIN. SendAsNotice, NoTemplateExpansion and
 * CommandIndex are members that carry a choice from one of these steps to a later one.
 */
#include "input/command_processor.h"

#include "config/settings.h"
#include "display/chat_windows.h"
#include "input/command_templates.h"
#include "input/input_line_edit.h"
#include "input/line_color.h"
#include "input/run_command.h"
#include "protocol/connection_state.h"
#include "text/protocol_line.h"
#include "text/text_util.h"

#include <QDateTime>

namespace {

// The first n characters of line, upper-cased, equal prefix (n = prefix length).
bool HasPrefix(const std::string& line, std::string_view prefix) {
    // Only the line is upper-cased, so the prefix must be given in capitals or it cannot match.
    return line.size() >= prefix.size() && UpperCase(line.substr(0, prefix.size())) == prefix;
}

// Nothing takes the place of a removed break: "ab\r\ncd" becomes "abcd".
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
// The blank that ends each prefix keeps "/T " from catching "/TOPIC" and "/P " from catching
// "/PART".
constexpr TCtcpShortcut kCtcpShortcuts[] = {
    {"/F ", "FINGER"}, {"/V ", "VERSION"},    {"/S ", "SOUND"},
    {"/T ", "TIME"},   {"/C ", "CLIENTINFO"}, {"/P ", "PING"},
};

} // namespace

// Keeps references to the four arguments, so they must outlive the processor.
TCommandProcessor::TCommandProcessor(IInputNeeds& needs, TSettings& settings, TConnectionState& state,
                                     TChatWindows& windows)
    : RunProgram([](const TProgramStart& start) { StartProgram(start); }), m_needs(needs),
      m_settings(settings), m_state(state), m_windows(windows) {}

void TCommandProcessor::SubmitInputLine(TShiftState shift) {
    // Without a connection the typed text stays in the input line.
    if (!m_state.Connected)
        return;
    // The flag stays as set here until the next submit, so a direct call of ProcessInputLine in
    // between uses it too.
    SendAsNotice = shift == ssCtrl;
    std::string line = RemoveLineBreaks(m_needs.InputLineText());
    if (line.empty())
        return;
    // ProcessInputLine knows a command by its first character, so nothing may be put in front of a
    // slash.
    if (line[0] != '/' && line[0] != '\x16')
        line = ColoredText(line, m_settings);
    ProcessInputLine(line);
}

void TCommandProcessor::ClearInputLine() {
    m_needs.SetInputLineText({});
}

void TCommandProcessor::ProcessInputLine(const std::string& input) {
    if (!m_state.Connected)
        return;
    m_state.OwnLineEntered = true;
    // No caller's text may carry a second protocol line or a NUL: the line is one command.
    std::string line = CleanProtocolLine(input);
    if (line.empty())
        return;
    // Stored before template expansion, so Up brings back the command as entered and not the
    // protocol line made from it. HistoryPos then points at this newest entry.
    History.push_back(line);
    ++HistoryCount;
    HistoryPos = HistoryCount;

    // SendAsNotice matters just for plain text; "/ME " and the multi-window commands below use
    // PRIVMSG regardless.
    if (line[0] != '/') {
        FinalStage((SendAsNotice ? "NOTICE " : "PRIVMSG ") + m_needs.ActiveWindowName() + " :" + line);
        return;
    }

    if (!NoTemplateExpansion) {
        for (int i = 0; i < kCommandTemplateCount; ++i) {
            std::string word = TemplateCommandWord(CommandTemplates[static_cast<size_t>(i)].Template);
            // The template words end in a blank, so "/join" alone does not match, and after a
            // match the search for a blank below succeeds. "/join #a key" matches "JOIN ", passes
            // "#a key" on and becomes "/JOIN #a key"; the slash is put back because the tests
            // below expect it.
            if (line.size() >= 1 + word.size() && SameText(line.substr(1, word.size()), word)) {
                CommandIndex = i;
                size_t blank = line.find(' ');
                line = "/" + ExpandCommandTemplate(line.substr(blank + 1));
                break;
            }
        }
    }

    auto rest = [&line](std::string_view prefix) { return line.substr(prefix.size()); };
    const std::string soh = "\x01";

    if (HasPrefix(line, "/AME ") || HasPrefix(line, "/QME ")) {
        // Both prefixes have the same length, so one rest call serves either. The A form goes to
        // channels, the Q form to the other conversations.
        SendToWindows(HasPrefix(line, "/AME "),
                      soh + "ACTION " + ColoredText(rest("/AME "), m_settings) + soh);
        // SendToWindows leaves the input line alone, so branches that do not end in FinalStage
        // clear it themselves.
        ClearInputLine();
        return;
    }
    if (HasPrefix(line, "/ME ")) {
        FinalStage("PRIVMSG " + m_needs.ActiveWindowName() + " :" + soh + "ACTION " +
                   ColoredText(rest("/ME "), m_settings) + soh);
        return;
    }
    if (HasPrefix(line, "/CLEAR")) {
        m_windows.Active().OutputView->Clear();
        ClearInputLine();
        return;
    }
    if (HasPrefix(line, "/AMSG ") || HasPrefix(line, "/QMSG ")) {
        SendToWindows(HasPrefix(line, "/AMSG "), ColoredText(rest("/AMSG "), m_settings));
        ClearInputLine();
        return;
    }
    if (HasPrefix(line, "/MSG ")) {
        std::string r = rest("/MSG ");
        size_t blank = r.find(' ');
        // The first blank ends the target and the others stay in the text: "/MSG bob hi there"
        // gives "PRIVMSG bob :hi there".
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
        for (const auto& [name, on] : ParsePluginSwitches(r))
            m_needs.SwitchPlugin(name, on);
        ClearInputLine();
        return;
    }
    // With AllowRun off this test fails, and the line takes the same way as a command the client
    // does not know.
    if (m_settings.AllowRun && HasPrefix(line, "/RUN ")) {
        std::string r = Trim(rest("/RUN "));
        if (r.empty()) {
            FinalStage({});
            return;
        }
        // Calling an empty std::function throws, so a cleared RunProgram is skipped.
        if (RunProgram)
            RunProgram(ProgramStartOf(SplitRunCommand(r)));
        ClearInputLine();
        return;
    }
    if (HasPrefix(line, "/PARTALL")) {
        // In the IRC protocol, joining "0" asks to leave all joined channels.
        FinalStage("JOIN 0");
        return;
    }
    if (HasPrefix(line, "/QUERY ")) {
        std::string r = rest("/QUERY ");
        size_t blank = r.find(' ');
        if (blank == std::string::npos) {
            m_needs.OpenPrivateWindow(Trim(r));
            ClearInputLine();
            return;
        }
        std::string nick = r.substr(0, blank);
        m_needs.OpenPrivateWindow(nick);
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
        // Replaces the true set at the start: a CTCP request counts as an own line just when it is
        // addressed to the user's own nickname.
        m_state.OwnLineEntered = UpperCase(target) == UpperCase(m_settings.Nickname);
        if (std::string_view(c.Word) == "PING") {
            FinalStage("PRIVMSG " + target + " :" + soh + "PING " + m_state.CtcpPingCookie + soh);
            // Taken after FinalStage returns, so the time spent in sending is not counted.
            m_state.CtcpPingSentAt = QDateTime::currentDateTime();
        } else {
            FinalStage("PRIVMSG " + target + " :" + soh + c.Word + soh);
        }
        return;
    }
    FinalStage(line.substr(1));
}

// Starts at 1, so the window at index 0 gets nothing. A window with a user list counts as a
// channel; channels chooses between those with a list and those without.
void TCommandProcessor::SendToWindows(bool channels, const std::string& text) {
    for (int i = 1; i < m_windows.Count(); ++i) {
        auto& window = m_windows.At(i);
        if (static_cast<bool>(window.UserList) != channels)
            continue;
        m_needs.SendLine(*window.OutputView, "PRIVMSG " + window.WindowName + " :" + text);
    }
}

void TCommandProcessor::FinalStage(std::string line) {
    line = CleanProtocolLine(line);
    const std::string upper = UpperCase(line);
    // Catches "QUIT" with or without a message; the bare word gets the message from the settings.
    if (upper == "QUIT" || upper.compare(0, 4, "QUIT") == 0) {
        m_state.UserDisconnect = true;
        if (upper == "QUIT")
            line += " :" + m_settings.QuitMessage;
        m_needs.WriteServerLine(line);
        // FinishQuit waits for the server only while Quitting is set, so the flag must be raised
        // before the call and dropped after it.
        m_state.Quitting = true;
        FinishQuit();
        m_state.Quitting = false;
        ClearInputLine();
        return;
    }
    m_needs.SendLine(*m_windows.Active().OutputView, line);
    // The blank in "NICK " guarantees that the search in the next statement finds one: "NICK bob"
    // leaves " bob", trimmed to "bob".
    if (m_state.NickRejected && upper.compare(0, 5, "NICK ") == 0)
        m_settings.Nickname = Trim(line.substr(line.find(' ')));
    if (upper.compare(0, 5, "JOIN ") == 0)
        m_needs.SetActiveWindowName(JoinTarget(line));
    ClearInputLine();
}

void TCommandProcessor::FinishQuit() {
    if (m_state.Quitting)
        m_needs.WaitForServer(QuitWaitMs);
    m_needs.Disconnect();
}

void TCommandProcessor::ExecuteCommandLine(const std::string& line) {
    if (!m_state.Connected)
        return;
    // SubmitInputLine reads its text from the input line, so the command has to be placed there
    // first.
    m_needs.SetInputLineText(line);
    NoTemplateExpansion = true;
    SubmitInputLine(0);
    // Left on, the flag would stop template expansion for lines typed later.
    NoTemplateExpansion = false;
}

std::string TCommandProcessor::ExpandCommandTemplate(const std::string& args) const {
    // An index outside the table falls back to row 0, the JOIN template.
    int i = CommandIndex >= 0 && CommandIndex < kCommandTemplateCount ? CommandIndex : 0;
    return ExpandTemplate(CommandTemplates[static_cast<size_t>(i)].Template, args);
}

void TCommandProcessor::UserListDblClick(const std::string* selectedEntry) {
    if (selectedEntry)
        m_needs.OpenPrivateWindow(*selectedEntry);
}

// HistoryPos counts from 1. With three entries it starts at 3, so Up gives the third, second and
// first, then repeats the first. An empty history leaves it at 0 and gives nothing.
std::optional<std::string> TCommandProcessor::HistoryUp() {
    if (HistoryPos < 1 || HistoryPos > static_cast<int>(History.size()))
        return std::nullopt;
    std::string line = StripTrailingLineBreaks(History[static_cast<size_t>(HistoryPos - 1)]);
    if (HistoryPos != 1)
        --HistoryPos;
    return line;
}

// Does not step forward: it empties the line and goes back to the end, so the next Up shows the
// newest entry.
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
        // Repeated blanks produce empty words, which are dropped.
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
    // Skips the five characters of "JOIN "; a line with nothing behind them gives an empty name.
    std::string r = line.size() > 5 ? line.substr(5) : std::string();
    size_t blank = r.find(' ');
    if (blank != std::string::npos)
        return Trim(r.substr(0, blank));
    size_t comma = r.find(',');
    if (comma != std::string::npos)
        return Trim(r.substr(0, comma));
    return r;
}
