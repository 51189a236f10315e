/*
 * Follows a line through ShowLine, from a window name and a text with an optional colour tag to
 * its effects: the tab that shows it, the text and colours in the view, the log entry, the popup,
 * the tray and the activity counter. Settings are changed before a line is shown, because they are
 * read while it is handled. The last tests go in one step further out, with a raw server line, and
 * watch the busy flag while a view changes.
 */
#include "display/window_manager.h"
#include "pipeline_fixture.h"

namespace {

TEST_F(PipelineTest, ChannelLineLosesItsTagAndPopsUpWithNickAndChannel) {
    s.Timestamp = true;
    s.TimeMask = "hh:mm:ss";
    Show("#chan", ":02:[#chan] <bob> hi");
    MemoryOutputView* v = View("#chan");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->LastLine(), "03:04:05 <bob> hi");
    // Position 0 belongs to the time, so the colour of the tag covers the timestamp too.
    EXPECT_EQ(v->FormatAt(0).Foreground, kPalette[2]);
    ASSERT_EQ(host.Popups.size(), 1u);
    // The nick is cut out of the text and put in the title before the channel. Kind is 1 for a
    // channel line with a nick, 0 for a private one and 2 for a line without a nick.
    EXPECT_EQ(host.Popups[0].Title, "bob #chan");
    EXPECT_EQ(host.Popups[0].Text, "hi");
    EXPECT_EQ(host.Popups[0].TimeMask, "hh:mm:ss");
    EXPECT_EQ(host.Popups[0].Kind, 1);
    EXPECT_EQ(client.Windows().At(Index("#chan")).ActivityCounter, 1);
    EXPECT_EQ(out.LineTargetIndex, Index("#chan"));
    EXPECT_FALSE(out.OutputBusy);
}

TEST_F(PipelineTest, PrivateLineLosesOwnNickTag) {
    // For a private line the tag holds the user's own nick rather than the window's name, and it
    // is dropped all the same.
    Show("bob", ":02:[me] <bob> hi");
    ASSERT_NE(View("bob"), nullptr);
    EXPECT_EQ(View("bob")->LastLine(), "<bob> hi");
    ASSERT_EQ(host.Popups.size(), 1u);
    EXPECT_EQ(host.Popups[0].Title, "bob");
    EXPECT_EQ(host.Popups[0].Text, "hi");
    EXPECT_EQ(host.Popups[0].TimeMask, "");
    EXPECT_EQ(host.Popups[0].Kind, 0);
}

TEST_F(PipelineTest, LineWithoutNickPopsUpAsKindTwo) {
    Show("#chan", ":06:[#chan] *** carol has joined");
    ASSERT_EQ(host.Popups.size(), 1u);
    EXPECT_EQ(host.Popups[0].Title, "#chan");
    EXPECT_EQ(host.Popups[0].Text, "*** carol has joined");
    EXPECT_EQ(host.Popups[0].Kind, 2);
}

TEST_F(PipelineTest, DisablePrivateDropsEvenIntoAnOpenWindow) {
    // This line opens bob's window while private messages are still allowed; the second must be
    // dropped although the window exists.
    Show("bob", ":02:[me] <bob> first");
    ASSERT_NE(View("bob"), nullptr);
    host.Popups.clear();
    logs.clear();
    s.DisablePrivate = true;
    s.SaveLog = true;
    // Logging is on for the server window too, so a line diverted there instead of dropped would
    // show up in the log.
    s.LogServerWindow = true;
    Show("bob", ":02:[me] <bob> second");
    EXPECT_EQ(View("bob")->Lines(), std::vector<std::string>{"<bob> first"});
    EXPECT_TRUE(host.Popups.empty());
    EXPECT_TRUE(logs.empty());
    Show("#chan", ":02:[#chan] <bob> chan");
    Show("localhost", ":15:server text");
    EXPECT_EQ(View("#chan")->LastLine(), "<bob> chan");
    EXPECT_EQ(Server().LastLine(), "server text");
}

TEST_F(PipelineTest, WithoutAutoPrivateTheActiveTabShowsTheLineAndTheServerTabBlinks) {
    Show("#chan", ":02:[#chan] <bob> x");
    client.Windows().SetActive(Index("#chan"));
    client.ActiveWindowName = "#chan";
    // Showing the first line raised the counter, so it is reset to tell whether the private line
    // counts here.
    client.Windows().At(Index("#chan")).ActivityCounter = 0;
    host.Popups.clear();
    s.AutoPrivate = false;
    Show("bob", ":02:[me] <bob> psst");
    EXPECT_EQ(Index("bob"), -1);
    // The tag is kept because the line stands in a window that is not its own. The server tab gets
    // the activity, and it is also the line's target, index 0.
    EXPECT_EQ(View("#chan")->LastLine(), "[me] <bob> psst");
    EXPECT_EQ(client.Windows().At(0).ActivityCounter, 1);
    EXPECT_EQ(client.Windows().At(Index("#chan")).ActivityCounter, 0);
    EXPECT_TRUE(host.Popups.empty());
    EXPECT_EQ(out.LineTargetIndex, 0);
}

TEST_F(PipelineTest, AutoFocusPrivateWaitsForAnEmptyInputLine) {
    s.AutoFocusPrivate = true;
    host.InputLine = "typing";
    Show("bob", ":02:[me] <bob> hi");
    int bob = Index("bob");
    ASSERT_GT(bob, 0);
    EXPECT_EQ(client.Windows().ActiveIndex(), 0);
    // The tab is not switched while something is typed; its index is remembered instead, and 0
    // means nothing is pending. ApplyPendingFocus can be called again and again and acts only once
    // the input line is empty.
    EXPECT_EQ(client.PendingFocusIndex, bob);
    client.WindowManager().ApplyPendingFocus();
    EXPECT_EQ(client.Windows().ActiveIndex(), 0);
    host.InputLine.clear();
    client.WindowManager().ApplyPendingFocus();
    EXPECT_EQ(client.Windows().ActiveIndex(), bob);
    EXPECT_EQ(client.ActiveWindowName, "bob");
    EXPECT_EQ(client.PendingFocusIndex, 0);

    // With the input line empty from the start the switch happens at once.
    Show("carol", ":02:[me] <carol> hi");
    EXPECT_EQ(client.Windows().ActiveIndex(), Index("carol"));
    EXPECT_EQ(client.ActiveWindowName, "carol");
}

TEST_F(PipelineTest, SinglePageModeShowsEverythingInTheServerWindow) {
    s.Tabbed = false;
    s.SaveLog = true;
    Show("#chan", ":02:[#chan] <bob> hi");
    Show("bob", ":02:[me] <bob> psst");
    EXPECT_EQ(client.Windows().Count(), 1);
    // Both lines share one view, so their tags stay. The log is still named after the line's own
    // window.
    EXPECT_EQ(Server().Lines(), (std::vector<std::string>{"[#chan] <bob> hi", "[me] <bob> psst"}));
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0].first, "#chan");
    EXPECT_EQ(logs[0].second, "[#chan] <bob> hi\r\n");
    EXPECT_TRUE(host.Popups.empty());
}

// A line with only a colour tag and a wholly empty one both become three blanks, so each still
// takes a line of its own in the view.
TEST_F(PipelineTest, EmptyTextShowsThreeBlanks) {
    Show("localhost", ":02:");
    Show("localhost", "");
    EXPECT_EQ(Server().Lines(), (std::vector<std::string>{"   ", "   "}));
}

TEST_F(PipelineTest, ColorTagThatIsNotANumberGivesWhite) {
    // The tag is removed from the text even when its number is of no use, and the colour falls
    // back to palette entry 0. The same goes for 16, one past the last entry.
    Show("localhost", ":xy:text");
    Show("localhost", ":16:past the palette");
    EXPECT_EQ(Server().Lines(), (std::vector<std::string>{"text", "past the palette"}));
    EXPECT_EQ(Server().FormatAt(0).Foreground, kPalette[0]);
    // The last position is the line end, so Length() - 2 is the last character of the text.
    EXPECT_EQ(Server().FormatAt(Server().Length() - 2).Foreground, kPalette[0]);
}

TEST_F(PipelineTest, DebugModeShowsTheRawLine) {
    s.HackerMode = true;
    s.Timestamp = true;
    const std::string raw = ":bob!u@h PRIVMSG #chan :\x03"
                            "4red\x02";
    Show("localhost", raw);
    // The control codes stay in the text and no time is put before it, although timestamps are on.
    // The whole line has the plain text colour.
    EXPECT_EQ(Server().LastLine(), raw);
    for (int i = 0; i < static_cast<int>(raw.size()); ++i)
        EXPECT_EQ(Server().FormatAt(i).Foreground, TextColor());
}

// The codes are stripped in all three modes, so the text is "abc" each time. Scheme 0 uses the
// text colour throughout, scheme 1 takes the line's colour from its tag but ignores the codes
// inside, and scheme 2 paints b as 4 on 5 and makes c bold.
TEST_F(PipelineTest, RenderingModes) {
    struct {
        int scheme;
        TRgb base;
        bool painted;
    } modes[] = {{0, 0, false}, {1, kPalette[2], false}, {2, kPalette[2], true}};
    s.FStyle = "[....]";
    for (const auto& m : modes) {
        s.ColorScheme = m.scheme;
        Server().Clear();
        Show("localhost", ":02:a\x03"
                          "4,5b\x02"
                          "c");
        const TRgb base = m.scheme == 0 ? TextColor() : m.base;
        ASSERT_EQ(Server().LastLine(), "abc");
        EXPECT_EQ(Server().FormatAt(0).Foreground, base) << m.scheme;
        EXPECT_EQ(Server().FormatAt(1).Foreground, m.painted ? kPalette[4] : base) << m.scheme;
        EXPECT_EQ(Server().FormatAt(1).Background, m.painted ? int64_t(kPalette[5]) : kNoColor) << m.scheme;
        EXPECT_EQ(Server().FormatAt(2).Style.Bold, m.painted) << m.scheme;
    }
}

TEST_F(PipelineTest, FullViewIsEmptiedBeforeTheNextLine) {
    const std::string chunk(1000, 'x');
    // A view is emptied only when its length is above the threshold, so the loop runs until it is
    // past it. The new line then starts at 0.
    while (Server().Length() <= kViewClearThreshold)
        Server().AppendLine(chunk, TCharFormat{});
    Show("localhost", ":01:fresh");
    EXPECT_EQ(Server().Lines(), std::vector<std::string>{"fresh"});
    EXPECT_EQ(out.LineStart, 0);
}

TEST_F(PipelineTest, ViewAtTheThresholdIsKept) {
    // One character less than the threshold plus the line end gives exactly the threshold, which
    // is not yet too full; the next line is added behind it.
    Server().AppendLine(std::string(kViewClearThreshold - 1, 'x'), TCharFormat{});
    ASSERT_EQ(Server().Length(), kViewClearThreshold);
    Show("localhost", ":01:kept");
    EXPECT_EQ(Server().Lines().size(), 2u);
    EXPECT_EQ(out.LineStart, kViewClearThreshold);
}

TEST_F(PipelineTest, TrayBlinkingForPrivateLinesOnly) {
    s.TrayBlinking = true;
    Show("#chan", ":02:[#chan] <bob> hi");
    Show("localhost", ":01:server");
    EXPECT_EQ(host.TrayBlinkRequests, 0);
    Show("bob", ":02:[me] <bob> hi");
    EXPECT_EQ(host.TrayBlinkRequests, 1);
    s.TrayBlinking = false;
    Show("bob", ":02:[me] <bob> again");
    EXPECT_EQ(host.TrayBlinkRequests, 1);
}

TEST_F(PipelineTest, LoggingNamesAndTags) {
    s.SaveLog = true;
    s.Timestamp = true;
    s.TimeMask = "hh:mm:ss";
    // Server lines need a switch of their own: with SaveLog alone this one is not logged.
    Show("localhost", ":01:server line");
    EXPECT_TRUE(logs.empty());
    s.LogServerWindow = true;
    Show("localhost", ":01:server line");
    Show("#chan", ":02:[#chan] <bob> hi");
    Show("bob", ":02:[me] <bob> psst");
    // From here the lines share one log named after the day, 02012026 for 2 January 2026. A
    // channel line keeps its tag there to tell the channels apart, while in a separate log the
    // name already says it.
    s.SeparateLogs = false;
    Show("#chan", ":02:[#chan] <bob> daily");
    Show("bob", ":02:[me] <bob> daily");
    std::vector<std::pair<std::string, std::string>> want = {
        {"localhost", "03:04:05 server line\r\n"}, {"#chan", "03:04:05 <bob> hi\r\n"},
        {"bob", "03:04:05 <bob> psst\r\n"},        {"02012026", "03:04:05 [#chan] <bob> daily\r\n"},
        {"02012026", "03:04:05 <bob> daily\r\n"},
    };
    EXPECT_EQ(logs, want);
}

TEST_F(PipelineTest, ShowLineTapSeesThePairFirst) {
    std::vector<std::pair<std::string, std::string>> seen;
    out.ShowLineTap = [&](const std::string& w, const std::string& t) {
        seen.emplace_back(w, t);
        // The window is created later in the same call, so it must not be found yet.
        EXPECT_EQ(Index("#new"), -1); // called before anything else happens
    };
    Show("#new", ":02:[#new] <bob> hi");
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"#new", ":02:[#new] <bob> hi"}}));
}

TEST_F(PipelineTest, WindowNamesMatchWithoutRegardToCase) {
    Show("#Chan", ":02:[#Chan] <bob> one");
    Show("#CHAN", ":02:[#chan] <bob> two");
    // The server window and one channel: the second spelling finds the window made by the first.
    // The tag is also matched without regard to case, since [#chan] is removed from a line sent to
    // #CHAN.
    EXPECT_EQ(client.Windows().Count(), 2);
    EXPECT_EQ(View("#chan")->Lines(), (std::vector<std::string>{"<bob> one", "<bob> two"}));
}

// Popup rule: mode, scope, where the program is and which window is active.
struct PopupCase {
    const char* name;
    int mode;  // 0 never, 1 always, 2 tray only, 3 tray or no focus, 4 none set
    int scope; // 0 all, 1 active, 2 inactive, 3 private only, 4 none set
    bool tray;
    bool foreground;
    bool lineInActiveWindow;
    bool privateLine;
    bool popup;
};

// Joins the client fixture with a parameter. SetUp switches on the popup mode "always" with scope
// "all", so the test has to set all eight popup flags itself; the value 4 matches none of them and
// leaves its group off.
class PopupRule : public PipelineTest, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(PopupRule, Decides) {
    const auto& c = GetParam();
    s.PopupNever = c.mode == 0;
    s.PopupAlways = c.mode == 1;
    s.PopupTrayOnly = c.mode == 2;
    s.PopupNoFocus = c.mode == 3;
    s.PopupAll = c.scope == 0;
    s.PopupActive = c.scope == 1;
    s.PopupInactive = c.scope == 2;
    s.PopupPrivateOnly = c.scope == 3;
    host.Tray = c.tray;
    host.Foreground = c.foreground;
    const std::string w = c.privateLine ? "bob" : "#chan";
    // The active window is compared by name, so "#other" need not exist.
    client.ActiveWindowName = c.lineInActiveWindow ? w : "#other";
    Show(w, c.privateLine ? ":02:[me] <bob> hi" : ":02:[#chan] <bob> hi");
    EXPECT_EQ(host.Popups.size(), c.popup ? 1u : 0u);
}

// Mode and scope must both agree before a popup appears. The inactive scope has a special case:
// while the program is in the tray, a line for the active window counts as unseen and pops up in
// mode "always", but not in mode "tray only". Out of the tray the active window's line stays
// silent in that scope.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupRule,
    ::testing::Values(PopupCase{"Never", 0, 0, true, false, false, false, false},
                      PopupCase{"NoModeSet", 4, 0, true, false, false, false, false},
                      PopupCase{"NoScopeSet", 1, 4, true, false, false, false, false},
                      PopupCase{"AlwaysAll", 1, 0, false, true, true, false, true},
                      PopupCase{"TrayOnlyOutOfTray", 2, 0, false, false, false, false, false},
                      PopupCase{"TrayOnlyInTray", 2, 0, true, false, false, false, true},
                      PopupCase{"NoFocusForeground", 3, 0, false, true, false, false, false},
                      PopupCase{"NoFocusBackground", 3, 0, false, false, false, false, true},
                      PopupCase{"ActiveOnlyActive", 1, 1, false, true, true, false, true},
                      PopupCase{"ActiveOnlyOther", 1, 1, false, true, false, false, false},
                      PopupCase{"InactiveAlwaysActiveInTray", 1, 2, true, false, true, false, true},
                      PopupCase{"InactiveAlwaysActiveShown", 1, 2, false, true, true, false, false},
                      PopupCase{"InactiveTrayOnlyActiveInTray", 2, 2, true, false, true, false, false},
                      PopupCase{"InactiveTrayOnlyOtherInTray", 2, 2, true, false, false, false, true},
                      PopupCase{"PrivateOnlyChannel", 1, 3, false, true, false, false, false},
                      PopupCase{"PrivateOnlyPrivate", 1, 3, false, true, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PipelineTest, NoPopupForTheServerWindow) {
    // The text looks like a message with a nick and SetUp allows all popups, so only the window
    // can be the reason that none appears.
    Show("localhost", ":15:<bob> hi");
    EXPECT_TRUE(host.Popups.empty());
}

TEST_F(PipelineTest, TimestampFollowsTheMask) {
    s.Timestamp = true;
    // nn stands for the minutes, 04 here, and the brackets are copied as they are. The seconds are
    // missing because the mask does not ask for them.
    s.TimeMask = "[hh:nn]";
    Show("localhost", ":01:x");
    EXPECT_EQ(Server().LastLine(), "[03:04] x");
}

} // namespace

namespace {

TEST_F(PipelineTest, ReceivedChannelMessageIsShownPaintedInItsTab) {
    s.Nickname = "me";
    tc.Receive(":bob!b@h PRIVMSG #chan :\x03"
               "4red\x03 plain");
    MemoryOutputView* v = View("#chan");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->LastLine(), "<bob> red plain");
    // "<bob> red plain" is 15 characters and a line end, so start is the beginning of the line.
    // The r is at start + 6, and the p at start + 10 comes after the colour has ended.
    const int start = v->Length() - 16;
    EXPECT_EQ(v->FormatAt(start + 6).Foreground, kPalette[4]);
    EXPECT_NE(v->FormatAt(start + 10).Foreground, kPalette[4]);
}

// Records whether the pipeline was marked busy while the view changed (copy on select is off
// then).
class BusyWatchingView : public MemoryOutputView {
public:
    explicit BusyWatchingView(const TOutputPipeline& p) : pipeline(p) {}
    void AppendLine(const std::string& text, const TCharFormat& format) override {
        // The flag is sampled during the call, since it is already off again when ShowLine or
        // SendLine returns.
        busyDuringAppend = pipeline.OutputBusy;
        MemoryOutputView::AppendLine(text, format);
    }
    const TOutputPipeline& pipeline;
    bool busyDuringAppend = false;
};

TEST_F(PipelineTest, OutputIsBusyWhileTheViewChanges) {
    BusyWatchingView view(out);
    // SendLine writes its echo into the view it is given, which need not belong to a window.
    // ShowLine looks its view up, so the second half has to put one into the server window.
    out.SendLine(view, "PRIVMSG #chan :hi");
    ASSERT_GT(view.Length(), 0);
    EXPECT_TRUE(view.busyDuringAppend);
    EXPECT_FALSE(out.OutputBusy);
    auto& w = client.Windows().At(0);
    auto* watching = new BusyWatchingView(out);
    // The window now owns the view, and the plain pointer is valid only as long as the window
    // keeps it. The former server view is destroyed here.
    w.OutputView.reset(watching);
    Show("localhost", ":01:line");
    EXPECT_TRUE(watching->busyDuringAppend);
    EXPECT_FALSE(out.OutputBusy);
}

} // namespace
