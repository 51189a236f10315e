#pragma once
// What the user types: the client's own commands, CTCP shortcuts, raw protocol lines and messages
// to the current conversation. Every typed line, every line the menus and the multi-line sender
// build, and the perform list pass through ProcessInputLine.
#include "input/input_needs.h"
#include "input/shift_state.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TProgramStart;

class TCommandProcessor {
public:
    TCommandProcessor(IInputNeeds& needs, TSettings& settings, TConnectionState& state,
                      TChatWindows& windows);

    // Enter in the input line: takes the input line's text, adds the line colour, processes it.
    void SubmitInputLine(TShiftState shift = 0);
    void ProcessInputLine(const std::string& line);
    // Runs a complete command line as if typed, without template expansion; the input line's
    // content is replaced by it.
    void ExecuteCommandLine(const std::string& line);
    // Waits (at most QuitWaitMs) for the server's answer to a QUIT, then disconnects. The main
    // window's close runs it too.
    void FinishQuit();
    // Fills the template of row CommandIndex with the argument text.
    std::string ExpandCommandTemplate(const std::string& args) const;
    // Double-click on a channel's user list: the selected entry's private window.
    void UserListDblClick(const std::string* selectedEntry);

    // Up and Down in the input line: the text to show, or nothing when Up has nothing to recall.
    std::optional<std::string> HistoryUp();
    std::string HistoryDown();

    std::vector<std::string> History;
    int HistoryCount = 0;
    int HistoryPos = 0;
    bool SendAsNotice = false;
    bool NoTemplateExpansion = false;
    int CommandIndex = 0;
    std::string CommandInput;
    // 0 server address / colour codes, 1 target name, 2 line colour, 3 hidden transfer windows.
    int QuickEditMode = 0;

    int QuitWaitMs = 3000;
    // Starts the program of a "/RUN " line; tests replace it.
    std::function<void(const TProgramStart&)> RunProgram;

private:
    void FinalStage(std::string line);
    void SendToWindows(bool channels, const std::string& text);
    void ClearInputLine();

    IInputNeeds& m_needs;
    TSettings& m_settings;
    TConnectionState& m_state;
    TChatWindows& m_windows;
};

// "/PLUGIN " words: (name, true) to switch on, (name, false) to switch off.
// Example: "-a +b c" -> (a, off), (b, on), (c, on).
std::vector<std::pair<std::string, bool>> ParsePluginSwitches(const std::string& rest);
// The channel a "JOIN " line goes to: "JOIN #x key" -> "#x", "JOIN #x,#y" -> "#x".
std::string JoinTarget(const std::string& line);
