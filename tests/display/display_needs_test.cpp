// The output pipeline and the window manager over test doubles of their needs, with no client
// behind them: what they ask of the other subsystems, and in which cases.
#include "config/language.h"
#include "config/settings.h"
#include "display/chat_windows.h"
#include "display/memory_output_view.h"
#include "display/output_pipeline.h"
#include "display/window_manager.h"

#include <gtest/gtest.h>

namespace {

// One object answers for both interfaces, so what the pipeline and the manager ask for lands in
// the same record. Calls are kept in the order they came; the answers (writeSucceeds, echoAnswer,
// answerYes) are set by a test before it acts.
struct RecordingNeeds : IOutputNeeds, IWindowNeeds {
    bool writeSucceeds = true;
    std::vector<std::string> written;
    std::vector<std::string> echoes;
    // Left at its default this is an empty pair, which the pipeline takes as nothing to show or
    // log.
    TShownPair echoAnswer;
    std::vector<std::pair<std::string, std::string>> logs;
    std::vector<std::string> closedLogs;
    std::string active;
    int pending = 0;
    bool answerYes = false;
    int questions = 0;

    bool WriteServerLine(const std::string& line) override {
        written.push_back(line);
        return writeSucceeds;
    }
    TShownPair DispatchOwnEcho(const std::string& serverLine) override {
        echoes.push_back(serverLine);
        return echoAnswer;
    }
    void WriteLog(const std::string& name, const std::string& line) override {
        logs.emplace_back(name, line);
    }
    void CloseLog(const std::string& fileName) override { closedLogs.push_back(fileName); }
    std::string ActiveWindowName() const override { return active; }
    void SetActiveWindowName(const std::string& name) override { active = name; }
    int PendingFocusIndex() const override { return pending; }
    void SetPendingFocusIndex(int index) override { pending = index; }
    bool AskYesNo(const std::string&, const std::string&) override {
        ++questions;
        return answerYes;
    }
};

// Members are built in the order they are declared, so needs, s, language and windows must stay
// above manager and out, which are given them. The settings are filled in afterwards and changed
// again by tests, which works because both objects look at s when they act.
struct Display {
    RecordingNeeds needs;
    TSettings s;
    TLanguageTexts language;
    TChatWindows windows{[] { return std::make_unique<MemoryOutputView>(); }};
    TWindowManager manager{needs, s, windows, language};
    TOutputPipeline out{needs, s, windows};

    Display() {
        s.Nickname = "me";
        s.Email = "host.example";
        s.Encoding = 0;
        s.Tabbed = true;
        s.ColorScheme = 0;
        s.Timestamp = false;
        // The server window has to be made first: the tests reach it as index 0.
        windows.Create("irc.example.org");
    }
    std::string ServerText() { return windows.At(0).OutputView->Text(); }
};

TEST(DisplayNeedsTest, OnlyAWrittenMessageOrNoticeIsEchoedInTheServersForm) {
    struct Case {
        const char* line;
        bool writeSucceeds;
        const char* echo; // "" for none
    } cases[] = {
        {"PRIVMSG #chan :hi there", true, ":me!me@host.example PRIVMSG #chan :hi there"},
        {"NOTICE bob :psst", true, ":me!me@host.example NOTICE bob :psst"},
        {"JOIN #chan", true, ""},
        {"privmsg #chan :lower case is not a message here", true, ""},
        {"PRIVMSG #chan :not written", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Display d;
        d.needs.writeSucceeds = c.writeSucceeds;
        d.out.SendLine(*d.windows.At(0).OutputView, c.line);
        EXPECT_EQ(d.needs.written, std::vector<std::string>{c.line});
        // An empty expectation means the dispatcher was not called at all, rather than called with
        // an empty line.
        EXPECT_EQ(d.needs.echoes, std::string(c.echo).empty() ? std::vector<std::string>{}
                                                              : std::vector<std::string>{c.echo});
        EXPECT_EQ(d.ServerText(), "");
        EXPECT_FALSE(d.out.OutputBusy);
    }
}

TEST(DisplayNeedsTest, TheEchoIsShownWithoutItsColourTagAndLoggedUnderItsWindow) {
    Display d;
    d.s.SaveLog = true;
    d.s.SeparateLogs = true;
    d.needs.echoAnswer = {"#chan", ":02:<me> hi"};
    d.out.SendLine(*d.windows.At(0).OutputView, "PRIVMSG #chan :hi");
    EXPECT_EQ(d.ServerText(), "<me> hi\n");
    // No active window name: the separate log is the echo's window.
    ASSERT_EQ(d.needs.logs.size(), 1u);
    EXPECT_EQ(d.needs.logs[0].first, "#chan");
}

TEST(DisplayNeedsTest, AnEmptyEchoShowsAndLogsNothing) {
    Display d;
    d.s.SaveLog = true;
    d.out.SendLine(*d.windows.At(0).OutputView, "PRIVMSG #chan :hi");
    // One call proves that the echo was asked for, so the blank view and log come from its empty
    // answer.
    EXPECT_EQ(d.needs.echoes.size(), 1u);
    EXPECT_EQ(d.ServerText(), "");
    EXPECT_TRUE(d.needs.logs.empty());
}

TEST(DisplayNeedsTest, ClosingATabClosesItsLogPartsTheChannelAndMovesThePendingFocus) {
    Display d;
    d.windows.Create("#a");
    d.windows.Create("bob");
    // Tabs are 0 server, 1 #a, 2 bob, so the pending focus means bob. Closing tab 1 moves bob to
    // 1, and an index left at 2 would point past the last tab.
    d.needs.pending = 2;
    d.windows.SetActive(1);
    d.manager.Close1Click();
    EXPECT_EQ(d.needs.closedLogs, std::vector<std::string>{"#a.log"});
    EXPECT_EQ(d.needs.written, std::vector<std::string>{"PART #a"});
    EXPECT_EQ(d.needs.pending, 1); // still bob's tab, now one place to the left
    EXPECT_EQ(d.needs.active, "bob");
}

TEST(DisplayNeedsTest, TheWindowModeChangesOnlyOnYes) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        Display d;
        d.windows.Create("#a");
        d.needs.answerYes = yes;
        // The question is asked once whatever the answer. Yes turns Tabbed off and leaves one
        // window; no keeps both.
        d.manager.Pause1Click();
        EXPECT_EQ(d.needs.questions, 1);
        EXPECT_EQ(d.s.Tabbed, !yes);
        EXPECT_EQ(d.windows.Count(), yes ? 1 : 2);
        // Leaving multipage mode keeps the channels joined: no PART.
        EXPECT_TRUE(d.needs.written.empty());
    }
}

} // namespace
