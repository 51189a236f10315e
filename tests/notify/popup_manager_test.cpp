/*
 * Drives popups by hand through placing, sizing, content rules, fading, clicks and flood limits,
 * and reads the results from the items and from the log of the fake views. Most tests call
 * OnTimer() themselves with the number of the running phase: 1 fades in, 2 is the display time, 3
 * fades out. Time for the flood limit comes from Now, which Show() moves on by a second and a
 * direct ShowPopup() call does not. An item that has closed leaves the manager's list at once but
 * is freed separately, so its pointer is no longer good once the event loop has run.
 */
#include "notify/popup_rules.h"
#include "popup_fixture.h"

#include <QPointer>
#include <QRegularExpression>
#include <climits>

TEST_F(PopupTest, DefaultHeightIsMeasuredWithABlankProbe) {
    // Blank title and text: 13 + 13 + 12 = 38 with the fake metrics.
    EXPECT_EQ(Popups().DefaultHeight(), 38);
}

// QRect's right() and bottom() name the last pixel inside, hence the + 1 throughout. The work area
// ends at x 1124 and y 750; the first popup, 38 high, starts at y 712, and that is where the
// second one ends.
TEST_F(PopupTest, TwoPopupsStackAtTheRightEdgeWithoutGap) {
    TPopupItem* first = Show();
    TPopupItem* second = Show();
    const int right = Work.x() + Work.width();
    const int bottom = Work.y() + Work.height();
    EXPECT_EQ(first->Geometry().bottom() + 1, bottom);
    EXPECT_EQ(first->Geometry().right() + 1, right);
    EXPECT_EQ(second->Geometry().bottom() + 1, first->Geometry().top());
    EXPECT_EQ(second->Geometry().right() + 1, right);
    EXPECT_EQ(ViewOf(second)->Rect, second->Geometry());
    EXPECT_EQ(Log->Shown, 2);
}

// The stack is not closed up when a lower popup goes: the second keeps its place, and the third is
// put above it instead of into the free space at the bottom.
TEST_F(PopupTest, AClosedPopupLeavesItsGapAndTheNextGoesOnTop) {
    TPopupItem* first = Show();
    TPopupItem* second = Show();
    Popups().ClosePopup(first, true);
    EXPECT_EQ(Popups().Count(), 1);
    EXPECT_EQ(Popups().At(0), second);
    TPopupItem* third = Show();
    EXPECT_EQ(third->Geometry().bottom() + 1, second->Geometry().top());
}

TEST_F(PopupTest, SizeFollowsTheMeasuredTexts) {
    // Short texts: the 217-pixel minimum width and the 36/38 minimum height.
    TPopupItem* small = Show("hi");
    // The texts alone would need 18 for the title, 6 for the blank time and 35 for the margins, 59
    // pixels in all, so the minimum width decides. The height comes from 13 + 13 + 12.
    EXPECT_EQ(small->Geometry().width(), 217);
    EXPECT_EQ(small->Geometry().height(), 38);
    // A long title with a time: title + time + 35.
    Now += 1000;
    // Sixty title characters at 6 pixels make 360, and the eight characters of the formatted time
    // make 48.
    TPopupItem* wide = Popups().ShowPopup(std::string(60, 'T'), "x", "hh:nn:ss", 0);
    EXPECT_EQ(wide->Geometry().width(), 360 + 48 + 35);
    // Wrapped text: three lines.
    TPopupItem* tall = Show(std::string(80, 'a'));
    // A line holds 190 / 6 = 31 characters, so 80 of them take three lines of 13 pixels, 39 in
    // all.
    EXPECT_EQ(tall->Geometry().height(), 13 + 39 + 12);
}

// Three popups take 114 of the 130 pixels and a fourth would need 152. Instead of running off the
// top, the manager closes the whole column and puts the new popup at the bottom.
TEST_F(PopupTest, ColumnFullStartsOver) {
    Work = QRect(0, 0, 640, 130); // room for three popups of 38
    std::vector<TPopupItem*> shown;
    for (int i = 0; i < 3; ++i)
        shown.push_back(Show());
    EXPECT_EQ(Popups().Count(), 3);
    EXPECT_EQ(shown[2]->Geometry().top(), 130 - 3 * 38);
    TPopupItem* next = Show();
    EXPECT_EQ(Popups().Count(), 1);
    EXPECT_EQ(next->Geometry().bottom() + 1, 130);
    EXPECT_EQ(Log->Destroyed, 3);
}

// An empty work area must not give popups without a place: a 640 by 480 area starting at the
// origin is used in its stead.
TEST_F(PopupTest, NoWorkAreaMeans640By480) {
    Work = QRect();
    TPopupItem* p = Show();
    EXPECT_EQ(p->Geometry().right() + 1, 640);
    EXPECT_EQ(p->Geometry().bottom() + 1, 480);
}

// An empty title or text becomes one blank. A text of up to 255 characters stays whole; from 256
// on it is cut to 252 plus three dots, which makes 255 again. A kind outside 0 to 2 counts as 0.
TEST_F(PopupTest, ContentRules) {
    struct Case {
        std::string title, text, mask;
        int kind;
        std::string wantTitle, wantText;
        int wantKind;
    } cases[] = {
        {"", "", "", 1, " ", " ", 1},
        {"bob", std::string(255, 'a'), "", 0, "bob", std::string(255, 'a'), 0},
        {"bob", std::string(256, 'a'), "", 2, "bob", std::string(252, 'a') + "...", 2},
        {"bob", std::string(300, 'b'), "", 7, "bob", std::string(252, 'b') + "...", 0},
        {"bob", "x", "", -1, "bob", "x", 0},
    };
    for (const Case& k : cases) {
        Now += 1000;
        TPopupItem* p = Popups().ShowPopup(k.title, k.text, k.mask, k.kind);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->Content().Title, k.wantTitle);
        EXPECT_EQ(p->Content().Text, k.wantText);
        EXPECT_EQ(p->Kind(), k.wantKind);
        EXPECT_EQ(p->Content().Time, " ") << "no time mask, a blank corner";
    }
}

// Only the pattern of digits is compared, not the time itself. An empty mask gives a single blank
// rather than an empty string.
TEST_F(PopupTest, TimeMaskFormatsTheCurrentTime) {
    Now += 1000;
    TPopupItem* p = Popups().ShowPopup("bob", "hi", "hh:nn:ss", 0);
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$")
                    .match(QString::fromStdString(p->Content().Time))
                    .hasMatch())
        << p->Content().Time;
    EXPECT_EQ(FormatPopupTime(""), " ");
}

TEST_F(PopupTest, FadeInShowFadeOut) {
    c.client.Settings().HintDelay = 3;
    Popups().UpdateDisplayTime();
    TPopupItem* p = Show();
    FakePopupView* v = ViewOf(p);
    EXPECT_EQ(p->PopupState(), PopupFadingIn);
    EXPECT_EQ(p->ActiveTimer(), 1);
    EXPECT_EQ(p->TimerInterval(), 50);
    for (int i = 0; i < 6; ++i)
        p->OnTimer(1);
    // The leading 0 is set before any tick. Five ticks climb by 50 to 250; the sixth sets 250 once
    // more and moves on to the shown phase, so the fade takes one tick more than it has steps.
    EXPECT_EQ(v->Alphas, (std::vector<int>{0, 50, 100, 150, 200, 250, 250}));
    EXPECT_EQ(p->PopupState(), PopupShown);
    EXPECT_EQ(p->ActiveTimer(), 2);
    EXPECT_EQ(p->TimerInterval(), 3000) << "HintDelay 3: three seconds between fade in and fade out";

    p->OnTimer(2);
    EXPECT_EQ(p->PopupState(), PopupFadingOut);
    EXPECT_EQ(p->ActiveTimer(), 3);
    for (int i = 0; i < 5; ++i)
        p->OnTimer(3);
    // Fading out has the same extra tick: after five the popup is fully transparent but still in
    // the list, and only the sixth closes it.
    EXPECT_EQ(v->Alphas.back(), 0);
    EXPECT_EQ(Popups().Count(), 1);
    p->OnTimer(3);
    EXPECT_TRUE(p->Closed());
    EXPECT_EQ(Popups().Count(), 0);
    EXPECT_EQ(Log->Destroyed, 1);
}

// The delay is fixed when a popup is shown, not when its display phase begins. The first one keeps
// its 3 seconds although the setting has changed to 12 before its fade in is over.
TEST_F(PopupTest, AChangedHintDelayHoldsFromTheNextPopup) {
    c.client.Settings().HintDelay = 3;
    TPopupItem* first = Show();
    c.client.Settings().HintDelay = 12; // the options dialog closed with a new value
    TPopupItem* second = Show();
    StepTo(first, PopupShown);
    StepTo(second, PopupShown);
    EXPECT_EQ(first->TimerInterval(), 3000);
    EXPECT_EQ(second->TimerInterval(), 12000);
}

// A tick that carries another phase's number must change neither phase nor alpha, or a popup could
// start to fade out before it was ever fully visible.
TEST_F(PopupTest, ATimerOfAnotherPhaseIsIgnored) {
    TPopupItem* p = Show();
    p->OnTimer(3);
    p->OnTimer(2);
    EXPECT_EQ(p->PopupState(), PopupFadingIn);
    EXPECT_EQ(p->Alpha(), 0);
}

TEST_F(PopupTest, HintDelayIsKeptWithinOneToNinetyNineSeconds) {
    const std::pair<int, int> cases[] = {{7, 7000},  {1, 1000},   {0, 1000},
                                         {-4, 1000}, {99, 99000}, {150, 99000}};
    for (auto [delay, ms] : cases) {
        c.client.Settings().HintDelay = delay;
        Popups().UpdateDisplayTime();
        EXPECT_EQ(Popups().DisplayTime(), ms) << delay;
    }
    // The meaning of 0 exists only at this level. A HintDelay of 0 is raised to one second first,
    // so that setting cannot produce a popup that stays. Other small values are raised to 10 ms.
    EXPECT_EQ(NormalizeDisplayTime(0), INT_MAX) << "0 stays until closed";
    EXPECT_EQ(NormalizeDisplayTime(3), 10);
}

TEST_F(PopupTest, RightClickWhileFadingInFinishesTheFadeThenFadesOut) {
    TPopupItem* p = Show();
    p->OnTimer(1);
    p->RightClick();
    EXPECT_EQ(p->Clicked(), 2);
    EXPECT_EQ(p->PopupState(), PopupFadingIn);
    EXPECT_FALSE(p->Closed());
    StepTo(p, PopupShown);
    EXPECT_EQ(p->Alpha(), 250);
    // The click did not break off the fade in; it cut the display time to 1 ms, so the very next
    // timer starts the fade out.
    EXPECT_EQ(p->TimerInterval(), 1);
    p->OnTimer(2);
    EXPECT_EQ(p->PopupState(), PopupFadingOut);
}

// In the shown phase there is nothing to finish, so the click goes straight to timer 3 without
// waiting for timer 2.
TEST_F(PopupTest, RightClickOnAShownPopupFadesItOutNow) {
    TPopupItem* p = Show();
    StepTo(p, PopupShown);
    p->RightClick();
    EXPECT_EQ(p->PopupState(), PopupFadingOut);
    EXPECT_EQ(p->ActiveTimer(), 3);
}

// Asking the item to close is turned down both while it fades in and while it is shown, and the
// manager's list stays as it was.
TEST_F(PopupTest, CloseRequestIsRefusedUntilClosing) {
    TPopupItem* p = Show();
    EXPECT_FALSE(p->RequestClose());
    StepTo(p, PopupShown);
    EXPECT_FALSE(p->RequestClose());
    EXPECT_EQ(Popups().Count(), 1);
}

TEST_F(PopupTest, RightClickStopsTrayBlinkingForPrivatePopupsOnly) {
    struct Case {
        int kind;
        bool trayBlinking;
        int wantStops;
    } cases[] = {{0, true, 1}, {1, true, 0}, {2, true, 0}, {0, false, 0}};
    // Kind 0 is the private popup. Both it and the TrayBlinking setting are needed for a stop. The
    // callback is set anew in each round because it refers to that round's counter.
    for (const Case& k : cases) {
        int stops = 0;
        Popups().StopTrayBlinking = [&stops] { ++stops; };
        c.client.Settings().TrayBlinking = k.trayBlinking;
        TPopupItem* p = Show("hi", k.kind);
        p->RightClick();
        EXPECT_EQ(stops, k.wantStops) << "kind " << k.kind << " blinking " << k.trayBlinking;
    }
}

TEST_F(PopupTest, LeftClickBringsTheWindowBackAndThePopupStays) {
    int back = 0;
    Popups().BringBack = [&back] { ++back; };
    TPopupItem* p = Show();
    p->LeftClick();
    EXPECT_EQ(back, 1);
    EXPECT_EQ(p->Clicked(), 1);
    EXPECT_FALSE(p->Closed());
    EXPECT_EQ(Popups().Count(), 1);
}

// One popup is still fading in and the other is fully shown; both go without a single further
// tick.
TEST_F(PopupTest, CloseAllClosesAtOnceWithoutFading) {
    Show();
    TPopupItem* b = Show();
    StepTo(b, PopupShown);
    Popups().CloseAllPopups();
    EXPECT_EQ(Popups().Count(), 0);
    EXPECT_EQ(Log->Destroyed, 2);
}

TEST_F(PopupTest, ActivatingTheMainWindowClosesAllPopups) {
    Show();
    Show();
    Modes().Activated();
    EXPECT_EQ(Popups().Count(), 0);
    EXPECT_EQ(Log->Destroyed, 2);
}

TEST_F(PopupTest, RealTimersRunTheWholeLife) {
    // Both times are set before Show(), which already starts the fade timer.
    Popups().FadeStepMs = 1;
    Popups().SetDisplayTime(10);
    TPopupItem* p = Show();
    // The guard turns null when the item is deleted, which the count cannot tell: an item leaves
    // the list before it is freed.
    QPointer<TPopupItem> guard(p);
    EXPECT_TRUE(Spin([this] { return Popups().Count() == 0; }));
    EXPECT_EQ(Log->Destroyed, 1);
    EXPECT_TRUE(Spin([&guard] { return guard.isNull(); })) << "the closed popup is freed";
}

TEST_F(PopupTest, AFloodIsBoundedPerSecond) {
    Work = QRect(0, 0, 1000, 100000); // a column that never fills
    int made = 0;
    // ShowPopup() is called directly because Show() would move the clock on each time. With Now
    // standing still all 1000 calls fall into one second, and those over the limit return null.
    for (int i = 0; i < 1000; ++i)
        if (Popups().ShowPopup("bot", "spam", "", 1))
            ++made;
    EXPECT_EQ(made, kMaxPopupsPerSecond);
    Now += 1000;
    EXPECT_TRUE(Popups().ShowPopup("bot", "spam", "", 1)) << "the next second takes popups again";
}

// Here Show() moves the clock, so the limit per second never bites and only the one on living
// popups is left. The column is too tall to start over and empty the list by itself.
TEST_F(PopupTest, AFloodNeverKeepsMoreThanTheLiveBound) {
    Work = QRect(0, 0, 1000, 100000);
    for (int i = 0; i < 200; ++i) {
        Show("spam");
        ASSERT_LE(Popups().Count(), kMaxLivePopups);
    }
    // Created less destroyed is the number of views still alive, so popups pushed out by the limit
    // must have given up their views too.
    EXPECT_LE(Log->Created - Log->Destroyed, kMaxLivePopups);
}

// An empty view factory is allowed: callers get null, so the result of ShowPopup() has to be
// tested before use.
TEST_F(PopupTest, WithoutWindowsNothingIsShown) {
    Popups().SetViewFactory({});
    EXPECT_EQ(Popups().ShowPopup("bob", "hi", "", 0), nullptr);
    EXPECT_EQ(Popups().Count(), 0);
}
