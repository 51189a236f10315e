// The input subsystem over a recording double of its needs, without the client: what it asks of
// the other subsystems, and in which order.
#include "config/settings.h"
#include "display/chat_windows.h"
#include "display/memory_output_view.h"
#include "input/command_processor.h"
#include "input/input_needs.h"
#include "input/menu_commands.h"
#include "input/quick_entry.h"
#include "protocol/connection_state.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the rest of the client. Sending, waiting, disconnecting and similar requests go
// into one list, so their order across methods can be compared. Input line, target and menu nick
// are merely stored, and tests read them back from the fields.
struct RecordingNeeds : IInputNeeds {
    std::vector<std::string> Calls;
    std::string Input;
    std::string Target;
    std::string Nick;
    // Not owned. It must point to the state the command processor works on; when null, the wait is
    // logged without its "quitting" mark.
    const TConnectionState* State = nullptr;

    std::string InputLineText() const override { return Input; }
    void SetInputLineText(const std::string& text) override { Input = text; }
    void SendLine(IOutputView&, const std::string& line) override { Calls.push_back("send " + line); }
    void WriteServerLine(const std::string& line) override { Calls.push_back("write " + line); }
    void WaitForServer(int timeoutMs) override {
        // Quitting has to be read during the call, because it is already false again when the quit
        // command returns.
        Calls.push_back("wait " + std::to_string(timeoutMs) + (State && State->Quitting ? " quitting" : ""));
    }
    void Disconnect() override { Calls.push_back("disconnect"); }
    void OpenPrivateWindow(const std::string& nick) override { Calls.push_back("private " + nick); }
    void RenameServerWindow() override { Calls.push_back("rename server window"); }
    std::string ActiveWindowName() const override { return Target; }
    void SetActiveWindowName(const std::string& name) override { Target = name; }
    std::string MenuNick() const override { return Nick; }
    void ClearMenuNick() override { Nick.clear(); }
    void SwitchPlugin(const std::string& name, bool on) override {
        Calls.push_back("plugin " + name + (on ? " on" : " off"));
    }
    void RunCommandLine(const std::string& line) override { Calls.push_back("run " + line); }
};

class InputNeedsTest : public ::testing::Test {
protected:
    InputNeedsTest() : windows([] { return std::make_unique<MemoryOutputView>(); }) {
        // The server window comes first, so it has index 0, where the quick server entry expects
        // it.
        windows.Create("server");
        state.Connected = true;
        needs.State = &state;
        // An odd little number that is easy to recognise in the log as "wait 7"; the double itself
        // does not wait.
        commands.QuitWaitMs = 7;
    }
    void Type(const std::string& text) {
        needs.Input = text;
        commands.SubmitInputLine();
    }

    RecordingNeeds needs;
    TSettings settings;
    TConnectionState state;
    TChatWindows windows;
    // Declared after needs, settings, state and windows because members are built in that order
    // and this one is given all four. Tests change the settings and the state afterwards and rely
    // on the processor seeing it.
    TCommandProcessor commands{needs, settings, state, windows};
    TInputContext context{needs, settings, state, windows};
};

TEST_F(InputNeedsTest, TypedLinesAskTheseNeedsInOrder) {
    struct Case {
        const char* typed;
        std::vector<std::string> calls;
        std::string target; // the target of plain text afterwards
    };
    // The target stays "#t" after /query because the double just notes the request to open a
    // window; in the real client that step changes the target. The join row changes it directly,
    // to the first channel of the list.
    const Case cases[] = {
        {"/plugin -a +b c", {"plugin a off", "plugin b on", "plugin c on"}, "#t"},
        {"/query bob", {"private bob"}, "#t"},
        {"/query bob hi", {"private bob", "send PRIVMSG bob :hi"}, "#t"},
        {"/join #x,#y", {"send JOIN #x,#y"}, "#x"},
        {"hello", {"send PRIVMSG #t :hello"}, "#t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        needs.Calls.clear();
        // Reset for each row, since the join row leaves "#x" behind.
        needs.Target = "#t";
        Type(c.typed);
        EXPECT_EQ(needs.Calls, c.calls);
        EXPECT_EQ(needs.Target, c.target);
        EXPECT_EQ(needs.Input, "");
    }
}

TEST_F(InputNeedsTest, QuitIsWrittenThenAwaitedWhileQuittingThenDisconnects) {
    settings.QuitMessage = "bye";
    Type("/quit");
    // The order matters: the line is written first, the server then gets time to answer, and the
    // connection is closed last. The quit line goes out by WriteServerLine, not by SendLine as
    // chat lines do.
    EXPECT_EQ(needs.Calls, (std::vector<std::string>{"write quit :bye", "wait 7 quitting", "disconnect"}));
    EXPECT_TRUE(state.UserDisconnect);
    EXPECT_FALSE(state.Quitting);

    needs.Calls.clear();
    commands.FinishQuit(); // the main window's close without a QUIT does not wait
    EXPECT_EQ(needs.Calls, std::vector<std::string>{"disconnect"});
}

TEST_F(InputNeedsTest, MenuItemsRunCommandLinesAndTheAddressBanWritesItsWhoisDirectly) {
    needs.Target = "#c";
    needs.Nick = "bob";
    OpClick(context);
    EXPECT_EQ(needs.Calls, std::vector<std::string>{"run /MODE #c +o bob"});
    // A menu item uses up the nick it was opened for, so the second half of the test has to set it
    // again.
    EXPECT_EQ(needs.Nick, "");

    needs.Calls.clear();
    needs.Nick = "bob";
    BanKickAddressClick(context);
    // No ban or kick is sent at this point. The channel and the wish to kick are kept in
    // PendingBan, with BanByAddressPending marking that the matter is still open.
    EXPECT_EQ(needs.Calls, std::vector<std::string>{"write WHOIS bob"});
    EXPECT_TRUE(state.BanByAddressPending);
    EXPECT_EQ(state.PendingBan.BanChannel, "#c");
    EXPECT_TRUE(state.PendingBan.BanAndKick);
}

TEST_F(InputNeedsTest, QuickEntryRenamesTheServerWindowAndSetsTheTarget) {
    // The fixture is connected, hence 2. The window is renamed through the needs, which here
    // leaves just a log entry.
    EXPECT_EQ(ApplyQuickServerEntry(context, "irc.example"), 2);
    EXPECT_EQ(needs.Calls, std::vector<std::string>{"rename server window"});
    ApplyQuickTargetEntry(context, "#typed");
    EXPECT_EQ(needs.Target, "#typed");
}

} // namespace
