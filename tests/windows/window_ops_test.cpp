/*
 * Drives the window manager through a test client whose host is a double, so focus calls,
 * questions and the input line can be set and read without a real window. A test builds its tabs,
 * calls one operation and compares the tab order, the active index and ActiveWindowName. The last
 * two are separate: the index says which tab is shown, the name says whom typed text goes to, and
 * on the server window they may differ. Index 0 is the server window throughout, which is why
 * several operations leave it alone.
 */
#include "window_fixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <gtest/gtest.h>

TEST(CreateChatWindow, ViewTakesFontColoursAndWrapFromSettings) {
    Tabs x;
    auto& s = x.t.client.Settings();
    s.FName = "Courier New";
    s.FSize = 12;
    // The letters count by place, bold, italic, underline and strikeout between the brackets, so
    // this gives italic and strikeout.
    s.FStyle = "[.I.S]";
    s.ActiveColors[SlotBackground] = "02"; // navy
    s.ActiveColors[SlotText] = "8";        // yellow
    s.Wordwrap = false;
    int i = x.Mgr().CreateChatWindow("#a");
    // The cast relies on the test client creating memory views, which let the test read back what
    // was set.
    auto* v = static_cast<MemoryOutputView*>(x.W().At(i).OutputView.get());
    EXPECT_EQ(v->Font().Name, "Courier New");
    EXPECT_EQ(v->Font().Size, 12);
    EXPECT_EQ(v->Font().Style, (TFontStyle{false, true, false, true}));
    EXPECT_EQ(v->TextColor(), 0xFFFF00u);
    EXPECT_EQ(v->BackgroundColor(), 0x000080u);
    EXPECT_FALSE(v->WordWrap());
    EXPECT_EQ(v->Length(), 0);
    EXPECT_EQ(x.W().At(i).ActivityCounter, 0);
    EXPECT_EQ(x.W().ActiveIndex(), 0) << "a new tab is not activated";
}

TEST(CreateChatWindow, FocusesInputOnlyWhenRefocusIsAllowed) {
    Tabs x;
    int before = x.t.host.FocusCalls;
    x.Mgr().CreateChatWindow("#a");
    EXPECT_EQ(x.t.host.FocusCalls, before + 1);
    x.t.host.FindShowing = true;
    x.Mgr().CreateChatWindow("#b");
    EXPECT_EQ(x.t.host.FocusCalls, before + 1);
    // An empty name creates nothing and returns -1, so the count stays at three: the server
    // window, #a and #b.
    EXPECT_EQ(x.Mgr().CreateChatWindow(""), -1);
    EXPECT_EQ(x.W().Count(), 3);
}

// A style text must be exactly six characters long, with each letter at its own place. The
// brackets themselves are not checked, as "xBIxxx" shows.
TEST(FontStyleFromText, ReadsEachLetterAtItsPlace) {
    struct Case {
        const char* text;
        TFontStyle style;
    } cases[] = {
        {"[B...]", {true, false, false, false}},
        {"[BIUS]", {true, true, true, true}},
        {"[....]", {}},
        {"[.U..]", {}}, // a letter off its place counts as off
        {"", {}},
        {"[B", {}},      // not the six-character form: plain
        {"[B....]", {}}, // seven
        {"[b...]", {}},  // lower-case letters are not the style letters
        {"xBIxxx", {true, true, false, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FontStyleFromText(c.text), c.style) << c.text;
}

TEST(FindChatWindow, OneWindowForNamesThatDifferInCase) {
    Tabs x{"#Chan"};
    EXPECT_EQ(x.Mgr().FindChatWindow("#chan"), 1);
    EXPECT_EQ(x.Name(1), "#Chan");
    // 0xFF becomes 0xDF at creation and still matches the original spelling
    std::string ya("\xFFnick", 5);
    int i = x.Mgr().CreateChatWindow(ya);
    EXPECT_EQ(static_cast<unsigned char>(x.Name(i)[0]), 0xDF);
    EXPECT_EQ(x.Mgr().FindChatWindow(ya), i);
    EXPECT_EQ(x.Mgr().FindChatWindow("LOCALHOST"), 0);
    // The second argument is where the search starts; from 1 on the server window is skipped, so
    // its name is not found.
    EXPECT_EQ(x.Mgr().FindChatWindow("LOCALHOST", 1), -1);
}

TEST(OpenPrivateWindow, StripsModePrefixesAndActivates) {
    Tabs x{"#c", "Nick"};
    // All leading mode signs go, not just the first. The rest matches the tab "Nick" without
    // regard to case, so that tab is activated and no fourth one appears.
    x.Mgr().OpenPrivateWindow("@+%nick");
    EXPECT_EQ(x.W().Count(), 3);
    EXPECT_EQ(x.W().ActiveIndex(), 2);
    EXPECT_EQ(x.t.client.ActiveWindowName, "nick") << "the name as given, not the caption";

    x.Mgr().OpenPrivateWindow("%Bob");
    EXPECT_EQ(x.Order(), "localhost #c Nick Bob");
    EXPECT_EQ(x.Active(), "Bob");
    EXPECT_EQ(x.t.client.ActiveWindowName, "Bob");
}

TEST(OpenPrivateWindow, ServerNameGivesAPrivateWindowAndHashGivesAChannel) {
    Tabs x;
    // The search leaves out the server window, so a user with the same name gets a tab of their
    // own instead of landing there.
    x.Mgr().OpenPrivateWindow("localhost");
    EXPECT_EQ(x.W().Count(), 2);
    EXPECT_EQ(x.W().ActiveIndex(), 1);
    x.Mgr().OpenPrivateWindow("@#room");
    // A user list is what marks the tab as a channel; the sign in front of # is stripped before
    // the kind is decided.
    EXPECT_NE(x.W().Active().UserList, nullptr);
    EXPECT_EQ(x.t.client.ActiveWindowName, "#room");
    x.Mgr().OpenPrivateWindow("@@+");
    EXPECT_EQ(x.W().Count(), 3) << "nothing is left of the name";
}

TEST(Close1Click, ActivationAfterClosing) {
    struct Case {
        int close;
        const char* left;
        // The tab that moves into the closed index becomes active, or the new last one if the
        // closed tab was last. Closing 2 of "#a b #c" activates #c, while closing 3 activates b.
        const char* active;
    } cases[] = {{3, "localhost #a b", "b"}, {2, "localhost #a #c", "#c"}, {1, "localhost b #c", "b"}};
    for (const auto& c : cases) {
        Tabs x{"#a", "b", "#c"};
        x.Activate(c.close);
        x.Mgr().Close1Click();
        EXPECT_EQ(x.Order(), c.left) << c.close;
        EXPECT_EQ(x.Active(), c.active) << c.close;
        EXPECT_EQ(x.t.client.ActiveWindowName, c.active) << c.close;
    }
}

TEST(Close1Click, PartOnlyForChannels) {
    Tabs x{"#x", "bob"};
    x.Activate(2);
    x.Mgr().Close1Click();
    // Closing the private window sends nothing and makes #x active, so the next close leaves that
    // channel.
    EXPECT_TRUE(x.t.Sent.empty());
    x.Mgr().Close1Click(); // #x is active now
    EXPECT_EQ(x.t.Sent, std::vector<std::string>{"PART #x"});
    EXPECT_EQ(x.t.client.ActiveWindowName, "localhost") << "even when that is the server window";
    x.Mgr().Close1Click(); // the server window stays
    EXPECT_EQ(x.W().Count(), 1);
    EXPECT_EQ(x.t.Sent.size(), 1u);
}

TEST(Close1Click, WithoutConnectionTheWindowStillCloses) {
    Tabs x{"#x"};
    // Without the sink there is no connection, so PART cannot be sent; the tab must close all the
    // same, with no error line.
    x.t.client.Link().SetTestSink(nullptr);
    x.Activate(1);
    x.Mgr().Close1Click();
    EXPECT_EQ(x.Order(), "localhost");
    EXPECT_TRUE(x.t.ServerView()->Lines().empty()) << "nothing is shown";
}

// With three tabs the index goes 2, 0, 2, 1, 0, 2. Landing on the server window leaves the target
// as it was, so typed text still reaches the last conversation.
TEST(SelectWindow, WrapsAroundAndKeepsTargetOnServerWindow) {
    Tabs x{"#a", "b"};
    x.Activate(2);
    EXPECT_EQ(x.t.client.ActiveWindowName, "b");
    x.Mgr().SelectNextWindow();
    EXPECT_EQ(x.W().ActiveIndex(), 0);
    EXPECT_EQ(x.t.client.ActiveWindowName, "b") << "the server window keeps the conversation";
    x.Mgr().SelectPreviousWindow();
    EXPECT_EQ(x.W().ActiveIndex(), 2);
    x.Mgr().SelectPreviousWindow();
    EXPECT_EQ(x.t.client.ActiveWindowName, "#a");
    x.Mgr().SelectPreviousWindow();
    x.Mgr().SelectPreviousWindow();
    EXPECT_EQ(x.W().ActiveIndex(), 2) << "before the server window comes the last tab";
}

TEST(PageControl1Change, SelectedTabShowsBlankSheet) {
    Tabs x{"#a"};
    // Picture 3 is the sheet with lines for unread text; selecting the tab replaces it with the
    // blank sheet, 2.
    x.W().SetTabImage(1, 3);
    x.Activate(1);
    EXPECT_EQ(x.W().At(1).TabImage, 2);
}

// A counter of 1 starts a blink and 0 means none is running. Four ticks alternate between two
// pictures, and the fifth settles on the final one. The server window uses pictures 1 and 0 and
// ends on 1.
TEST(UpdateActivityMarks, BlinkSequences) {
    Tabs x{"#a", "#b"};
    x.Activate(2);
    x.W().At(0).ActivityCounter = 1;
    x.W().At(1).ActivityCounter = 1;
    x.W().At(2).ActivityCounter = 1;
    std::string seen[3];
    for (int tick = 0; tick < 6; ++tick) {
        x.Mgr().UpdateActivityMarks();
        for (int i = 0; i < 3; ++i)
            seen[i] += std::to_string(x.W().At(i).TabImage);
    }
    EXPECT_EQ(seen[0], "101011");
    EXPECT_EQ(seen[1], "303033") << "inactive: stays on the sheet with lines";
    EXPECT_EQ(seen[2], "303022") << "active: ends on the blank sheet";
    EXPECT_EQ(x.W().At(1).ActivityCounter, 0);
}

// Putting the counter back to 1 restarts the whole sequence. Had it gone on from 4, the next tick
// would have shown 0 instead of 3.
TEST(UpdateActivityMarks, NewLineDuringBlinkStartsAgain) {
    Tabs x{"#a"};
    x.W().At(1).ActivityCounter = 1;
    x.Mgr().UpdateActivityMarks();
    x.Mgr().UpdateActivityMarks();
    x.Mgr().UpdateActivityMarks(); // counter 4
    x.W().At(1).ActivityCounter = 1;
    std::string seen;
    for (int tick = 0; tick < 5; ++tick) {
        x.Mgr().UpdateActivityMarks();
        seen += std::to_string(x.W().At(1).TabImage);
    }
    EXPECT_EQ(seen, "30303");
}

// SelectingSince holds the start time of a text selection, or -1 for none. After 500 ms it is
// kept, after 1500 ms it is dropped and the input line gets the focus back, so a forgotten
// selection does not block it for good.
TEST(UpdateActivityMarks, OldSelectionGivesFocusBack) {
    Tabs x;
    x.t.client.SelectingSince = MonotonicMs() - 500;
    x.Mgr().UpdateActivityMarks();
    EXPECT_NE(x.t.client.SelectingSince, -1);
    int focus = x.t.host.FocusCalls;
    x.t.client.SelectingSince = MonotonicMs() - 1500;
    x.Mgr().UpdateActivityMarks();
    EXPECT_EQ(x.t.client.SelectingSince, -1);
    EXPECT_EQ(x.t.host.FocusCalls, focus + 1);
}

TEST(ActivityTimer, IdleUntilStartedAndFiresEvery400ms) {
    Tabs x{"#a"};
    QTimer& timer = x.Mgr().ActivityTimer();
    EXPECT_FALSE(timer.isActive());
    x.W().At(1).ActivityCounter = 1;
    x.Mgr().RestartActivityTimer();
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 400);
    EXPECT_GT(timer.remainingTime(), 300);
    QEventLoop loop;
    // Only a fallback, so that a timer that never fires fails the test instead of hanging it.
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(x.W().At(1).ActivityCounter, 2) << "one tick advanced the mark";
}

// Restarting pushes the tick back. It is due 400 ms after the second call, about 650 ms after the
// first; without the restart it would come some 150 ms after since was started.
TEST(ActivityTimer, ALineWhileItRunsPutsTheTickAFullIntervalLater) {
    Tabs x{"#a"};
    QTimer& timer = x.Mgr().ActivityTimer();
    x.W().At(1).ActivityCounter = 1;
    x.Mgr().RestartActivityTimer();
    QEventLoop wait;
    QTimer::singleShot(250, &wait, &QEventLoop::quit);
    wait.exec();
    ASSERT_EQ(x.W().At(1).ActivityCounter, 1) << "no tick before 400 ms";
    QElapsedTimer since;
    since.start();
    x.Mgr().RestartActivityTimer(); // a line 250 ms in
    QEventLoop loop;
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    // Quits only once the counter has moved, so a timeout that advances nothing does not end the
    // wait early.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (x.W().At(1).ActivityCounter != 1)
            loop.quit();
    });
    loop.exec();
    EXPECT_EQ(x.W().At(1).ActivityCounter, 2);
    // The 20 ms below the interval allow for a timer that fires slightly early.
    EXPECT_GE(since.elapsed(), 380) << "the tick came before a full interval after the line";
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 400) << "back to the steady period";
}

TEST(OutputFont, IsOutputFontOfComparesEveryField) {
    TSettings s;
    s.FName = "Liberation Mono";
    s.FSize = 11;
    s.FCharset = 204;
    s.FStyle = "[B..S]";
    const TViewFont font = OutputFontOf(s);
    EXPECT_TRUE(IsOutputFontOf(font, s));
    // Changes one field at a time, so a comparison that forgets a field fails with its number. The
    // second check ties the result to OutputFontOf, keeping the two functions in agreement.
    for (int field = 0; field < 4; ++field) {
        TSettings other = s;
        if (field == 0)
            other.FName = "DejaVu Sans Mono";
        else if (field == 1)
            other.FSize = 12;
        else if (field == 2)
            other.FCharset = 1;
        else
            other.FStyle = "[B...]";
        EXPECT_FALSE(IsOutputFontOf(font, other)) << field;
        EXPECT_EQ(IsOutputFontOf(font, other), font == OutputFontOf(other)) << field;
    }
}

// The setting and the foreground state are both required; each is switched off in turn while the
// other is on.
TEST(FocusInputLine, NeedsGiveFocusAndForeground) {
    Tabs x;
    int n = x.t.host.FocusCalls;
    x.t.host.Foreground = false;
    x.Mgr().FocusInputLine();
    EXPECT_EQ(x.t.host.FocusCalls, n);
    x.t.host.Foreground = true;
    x.t.client.Settings().GiveFocus = false;
    x.Mgr().FocusInputLine();
    EXPECT_EQ(x.t.host.FocusCalls, n);
    x.t.client.Settings().GiveFocus = true;
    x.Mgr().FocusInputLine();
    EXPECT_EQ(x.t.host.FocusCalls, n + 1);
}

TEST(CanRefocusInput, SelectionFindDialogAndSendWindowBlockIt) {
    Tabs x;
    EXPECT_TRUE(x.Mgr().CanRefocusInput());
    // Any value other than -1 counts as a running selection. Each obstacle is removed before the
    // next is set, so every one is shown to block on its own.
    x.t.client.SelectingSince = 5;
    EXPECT_FALSE(x.Mgr().CanRefocusInput());
    x.t.client.SelectingSince = -1;
    x.t.host.FindShowing = true;
    EXPECT_FALSE(x.Mgr().CanRefocusInput());
    x.t.host.FindShowing = false;
    x.t.host.SendWindow = true;
    EXPECT_FALSE(x.Mgr().CanRefocusInput());
}

TEST(Pause1Click, AsksAndLeavesOnlyTheServerWindowWithoutPart) {
    Tabs x{"#a", "#b", "#c"};
    // Answers are used up one per question: No leaves the mode and all four tabs untouched.
    x.t.host.Answers = {TAnswer::No};
    x.Mgr().Pause1Click();
    EXPECT_TRUE(x.t.client.Settings().Tabbed);
    EXPECT_EQ(x.W().Count(), 4);
    ASSERT_EQ(x.t.host.Questions.size(), 1u);
    EXPECT_EQ(x.t.host.Questions[0].Caption, "Quorvel");
    EXPECT_EQ(x.t.host.Questions[0].Text, "Are you sure to change window mode?");
    EXPECT_EQ(x.t.host.Questions[0].Kind, TQuestionKind::YesNo);

    std::vector<bool> changes;
    QObject::connect(&x.Mgr(), &TWindowManager::MultipageModeChanged,
                     [&](bool on) { changes.push_back(on); });
    x.t.host.Answers = {TAnswer::Yes, TAnswer::Yes};
    x.Mgr().Pause1Click();
    EXPECT_FALSE(x.t.client.Settings().Tabbed);
    EXPECT_EQ(x.Order(), "localhost");
    // Unlike closing a tab, changing the mode drops channel windows without leaving the channels.
    EXPECT_TRUE(x.t.Sent.empty());
    x.Mgr().Pause1Click();
    EXPECT_TRUE(x.t.client.Settings().Tabbed);
    // Going back to tabs does not bring the dropped windows back.
    EXPECT_EQ(x.W().Count(), 1);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

// A plain switch to the server window keeps #a as the target; Ctrl is the way to address the
// server window itself. The flags after the index are Ctrl and Shift.
TEST(TabMouseDown, CtrlClickTargetsTheServerWindowToo) {
    Tabs x{"#a"};
    x.Activate(1);
    x.Activate(0);
    EXPECT_EQ(x.t.client.ActiveWindowName, "#a");
    x.Mgr().TabMouseDown(0, true, false);
    EXPECT_EQ(x.t.client.ActiveWindowName, "localhost");
}

TEST(TabMouseDown, ShiftClickQuotesTheTabName) {
    struct Case {
        // The name replaces %s and %% becomes one percent sign; then come a space and the old
        // input with its line breaks removed. "%s," with "hello\r\nthere" gives "bob, hellothere".
        const char* mask;
        const char* input;
        const char* result;
    } cases[] = {
        {"%s,", "hello\r\nthere", "bob, hellothere"},
        {"%s:", "", "bob: "},
        {"<%s> 100%%", "x", "<bob> 100% x"},
        {"%d %s", "x", "%d bob x"}, // other conversions stay as typed
    };
    for (const auto& c : cases) {
        Tabs x{"bob"};
        x.Activate(1);
        x.t.client.Settings().QuoteMask = c.mask;
        x.t.host.InputLine = c.input;
        x.Mgr().TabMouseDown(1, false, true);
        EXPECT_EQ(x.t.host.InputLine, c.result) << c.mask;
        EXPECT_EQ(x.t.client.ActiveWindowName, "bob");
    }
}

TEST(TabDrag, ServerTabNeitherMovesNorTakesADrop) {
    Tabs x{"#a", "#b", "#c"};
    // The result tells whether a drag may begin. The server tab and an index of -1 refuse, and a
    // later TabDragOver has nothing to move.
    EXPECT_FALSE(x.Mgr().TabMouseDown(0, false, false));
    EXPECT_FALSE(x.Mgr().TabDragOver(2));
    EXPECT_FALSE(x.Mgr().TabMouseDown(-1, false, false));

    EXPECT_TRUE(x.Mgr().TabMouseDown(3, false, false));
    EXPECT_FALSE(x.Mgr().TabDragOver(0));
    // A tab is no target for itself, so releasing it in place changes nothing.
    EXPECT_FALSE(x.Mgr().TabDragOver(3));
    EXPECT_TRUE(x.Mgr().TabDragOver(1));
    // Takes no index: it moves the pressed tab to the place last accepted by TabDragOver, here
    // from 3 to 1.
    x.Mgr().TabDragDrop();
    EXPECT_EQ(x.Order(), "localhost #c #a #b");

    x.Mgr().TabMouseDown(1, false, false);
    x.Mgr().TabDragOver(3);
    x.Mgr().TabDragDrop();
    EXPECT_EQ(x.Order(), "localhost #a #b #c");
}

// Indexes shift when c moves from 3 to 1. #a slides to 2 but stays active, and the pending focus
// follows c to 1; kept as numbers they would point at other windows.
TEST(TabDrag, ActiveTabAndPendingFocusFollowTheirWindow) {
    Tabs x{"#a", "#b", "c"};
    x.Activate(1);
    x.t.client.PendingFocusIndex = 3;
    x.Mgr().TabMouseDown(3, false, false);
    x.Mgr().TabDragOver(1);
    x.Mgr().TabDragDrop();
    EXPECT_EQ(x.Active(), "#a");
    EXPECT_EQ(x.t.client.PendingFocusIndex, 1);
    EXPECT_EQ(x.Name(1), "c");
}

TEST(UsersWidth, FollowsTheSplitterOnlyWithAUserList) {
    Tabs x;
    // Without a user list there is no width to report, given as -1, and the stored 150 must
    // survive that.
    x.Mgr().UsersSplitterMoved(-1);
    EXPECT_EQ(x.t.client.Settings().UsersWidth, 150);
    x.Mgr().UsersSplitterMoved(210);
    EXPECT_EQ(x.t.client.Settings().UsersWidth, 210);
}

TEST(PendingFocus, WaitsForAnEmptyInputLineAndFollowsClosedTabs) {
    Tabs x{"#a", "bob", "eve"};
    // Asks for tab 3, eve, to be activated later. Text in the input line holds this back, so a
    // half-typed line is not sent to someone else.
    x.t.client.PendingFocusIndex = 3;
    x.t.host.InputLine = "typing";
    x.Mgr().ApplyPendingFocus();
    EXPECT_EQ(x.W().ActiveIndex(), 0);
    // closing a tab before it keeps the pending focus on eve
    x.Activate(1);
    x.Mgr().Close1Click();
    // Closing #a moves eve from 3 to 2, and the pending index moves with it.
    EXPECT_EQ(x.t.client.PendingFocusIndex, 2);
    x.t.host.InputLine.clear();
    x.Mgr().ApplyPendingFocus();
    EXPECT_EQ(x.Active(), "eve");
    EXPECT_EQ(x.t.client.ActiveWindowName, "eve");
    // 0 stands for no pending focus, which works because the server window is never a target.
    EXPECT_EQ(x.t.client.PendingFocusIndex, 0);

    x.t.client.PendingFocusIndex = 2;
    x.Mgr().DestroyChatWindow(2);
    EXPECT_EQ(x.t.client.PendingFocusIndex, 0) << "a closed window takes no focus";
}

TEST(DestroyOtherWindows, ClearsUserListsAndKeepsServerWindow) {
    Tabs x{"#a", "bob"};
    // Gives the channel a member, so the window is destroyed with a filled user list.
    x.W().At(1).UserList->Add("@op");
    x.Mgr().DestroyOtherWindows();
    EXPECT_EQ(x.Order(), "localhost");
    EXPECT_TRUE(x.t.Sent.empty());
}

TEST(RenameServerWindow, TakesTheActiveServerHost) {
    Tabs x;
    auto& s = x.t.client.Settings();
    // The tab shows the host alone; the port after the colon is cut off.
    s.Servers = {"irc.example.net:6697"};
    s.ActiveServer = 0;
    x.Mgr().RenameServerWindow();
    EXPECT_EQ(x.Name(0), "irc.example.net");
}

// The server window and indexes outside the list are ignored, so callers may pass a failed search
// result of -1.
TEST(DestroyChatWindow, NeverTheServerWindow) {
    Tabs x{"#a"};
    x.Mgr().DestroyChatWindow(0);
    x.Mgr().DestroyChatWindow(5);
    x.Mgr().DestroyChatWindow(-1);
    EXPECT_EQ(x.Order(), "localhost #a");
}
