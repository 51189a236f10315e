/*
 * Puts the window modes through the tray, blinking, flashing, opacity and on-top changes with
 * platform hooks that only count or list the calls, then checks the popup menu's settings keys as
 * plain data. The fixture builds on the popup one, so modes and popups belong to the same client
 * and a click on a popup runs through its callback into the modes. Most ticks are called by hand.
 * Blinking needs the window to be in the tray already, while flashing needs it out of there and
 * not in front.
 */
#include "notify/popup_menu.h"
#include "popup_fixture.h"

#include <QSize>

namespace {

// Records the platform operations the modes ask for.
struct HookLog {
    // These two are answers for the modes. They are read when a hook is called, so a test may
    // change them after Install().
    bool trayAvailable = true;
    bool aboutOpen = false;
    int added = 0, deleted = 0, hidden = 0, shown = 0, minimized = 0, shownMinimized = 0, flashes = 0,
        front = 0;
    std::vector<bool> icons; // true: the blank one
    std::vector<std::pair<int, bool>> transparency;
    std::vector<bool> onTop;

    // The lambdas keep a pointer to this log, so it has to stay where it is while the hooks are in
    // use; a copy would not receive the calls.
    void Install(TWindowHooks& h) {
        h.AddTrayIcon = [this] {
            ++added;
            return trayAvailable;
        };
        h.UpdateTrayIcon = [this](bool blank) { icons.push_back(blank); };
        h.DeleteTrayIcon = [this] { ++deleted; };
        h.HideTaskbarWindow = [this] { ++hidden; };
        h.ShowTaskbarWindow = [this] { ++shown; };
        h.ShowMinimized = [this] { ++shownMinimized; };
        h.Minimize = [this] { ++minimized; };
        h.BringToFront = [this] { ++front; };
        h.FlashTaskbar = [this] { ++flashes; };
        h.SetOnTop = [this](bool on) { onTop.push_back(on); };
        h.SetTransparency = [this](int v, bool on) { transparency.push_back({v, on}); };
        h.AboutBoxOpen = [this] { return aboutOpen; };
    }
};

class WindowModesTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        hooks.Install(Modes().Hooks);
        // The popups know nothing of the modes; these two callbacks are the whole link for clicks.
        Popups().BringBack = [this] { Modes().PopupLeftClick(); };
        Popups().StopTrayBlinking = [this] { Modes().StopTrayBlinking(); };
    }
    TSettings& S() { return c.client.Settings(); }
    // ToTray must be set first, since MinimizeToTray() does not enter the tray without it. A
    // failed ASSERT leaves only this helper, and the calling test runs on.
    void GoToTray() {
        S().ToTray = true;
        Modes().MinimizeToTray();
        ASSERT_TRUE(Modes().InTray());
    }
    HookLog hooks;
};

} // namespace

TEST_F(WindowModesTest, ToTrayMinimiseGoesToTrayAndTheIconBringsItBack) {
    Show();
    S().ToTray = true;
    Modes().MinimizeToTray();
    EXPECT_TRUE(Modes().InTray());
    EXPECT_TRUE(Modes().HiddenInTray());
    EXPECT_EQ(hooks.hidden, 1);
    EXPECT_EQ(hooks.added, 1);
    // Going in sets the icon once, to the normal one; tests that look at blinking therefore clear
    // this list first.
    EXPECT_EQ(hooks.icons, std::vector<bool>{false});
    EXPECT_EQ(Popups().Count(), 0) << "going into the tray closes the popups";

    Modes().MinimizeToTray();
    EXPECT_EQ(hooks.added, 1) << "already in the tray";

    Modes().TrayLeftClick();
    EXPECT_FALSE(Modes().InTray());
    EXPECT_FALSE(Modes().HiddenInTray());
    EXPECT_EQ(hooks.deleted, 1);
    EXPECT_EQ(hooks.shown, 1);
}

TEST_F(WindowModesTest, MinimiseWithoutToTrayStaysOnTheTaskbar) {
    S().ToTray = false;
    S().XMinimize = true;
    Modes().MinimizeToTray(); // the minimise button
    EXPECT_FALSE(Modes().InTray());
    EXPECT_EQ(hooks.hidden, 0);

    // True tells the caller that the close is dealt with and must not go on. The Minimize hook
    // does nothing but count here, so CloseButton() itself brings the modes into the tray, and
    // does so with ToTray off.
    EXPECT_TRUE(Modes().CloseButton()); // the close button
    EXPECT_EQ(hooks.minimized, 1);
    EXPECT_TRUE(Modes().InTray());
    EXPECT_FALSE(Modes().CloseToTrayRequest()) << "only while that minimise runs";
}

// False lets the close go ahead; neither the tray nor the taskbar is touched.
TEST_F(WindowModesTest, CloseButtonClosesWithoutXMinimize) {
    S().XMinimize = false;
    S().ToTray = false;
    EXPECT_FALSE(Modes().CloseButton());
    EXPECT_EQ(hooks.minimized, 0);
    EXPECT_FALSE(Modes().InTray());
}

// A hidden window without an icon could not be brought back. When the icon is refused the modes
// end up outside the tray and ask for a minimised window instead.
TEST_F(WindowModesTest, NoTrayLeavesTheWindowReachable) {
    hooks.trayAvailable = false;
    S().ToTray = true;
    Modes().MinimizeToTray();
    EXPECT_FALSE(Modes().InTray());
    EXPECT_FALSE(Modes().HiddenInTray());
    EXPECT_EQ(hooks.shownMinimized, 1) << "back on the taskbar, minimised";
}

// The block covers the icon's click, the menu and a direct RestoreFromTray(). Nothing is
// remembered from the refused calls: once the box is closed, the return has to be asked for again.
TEST_F(WindowModesTest, AboutBoxOpenBlocksTheReturn) {
    GoToTray();
    hooks.aboutOpen = true;
    EXPECT_FALSE(Modes().TrayMenuEnabled());
    Modes().TrayLeftClick();
    Modes().RestoreFromTray();
    EXPECT_TRUE(Modes().InTray());
    EXPECT_EQ(hooks.deleted, 0);
    hooks.aboutOpen = false;
    EXPECT_TRUE(Modes().TrayMenuEnabled());
    Modes().RestoreFromTray();
    EXPECT_FALSE(Modes().InTray());
}

TEST_F(WindowModesTest, BlinkingRunsOnlyInTheTrayAndAlternatesTheIcon) {
    Modes().StartTrayBlinking();
    EXPECT_FALSE(Modes().Blinking()) << "not in the tray";
    GoToTray();
    Modes().StartTrayBlinking();
    EXPECT_TRUE(Modes().Blinking());
    hooks.icons.clear();
    Modes().BlinkTick();
    Modes().BlinkTick();
    Modes().BlinkTick();
    // The first tick shows the blank icon, so a change is visible at once; after that blank and
    // normal take turns.
    EXPECT_EQ(hooks.icons, (std::vector<bool>{true, false, true}));
    S().TrayBlinking = true;
    Modes().RestoreFromTray();
    // The third tick left the blank icon showing. The return has to reset the phase as well as the
    // timer.
    EXPECT_FALSE(Modes().Blinking());
    EXPECT_FALSE(Modes().BlinkPhase());
}

TEST_F(WindowModesTest, BlinkTimerTicksByItself) {
    Modes().SetTimerIntervals(2, 2);
    GoToTray();
    hooks.icons.clear();
    Modes().StartTrayBlinking();
    // Nobody calls BlinkTick() here: the icon changes come from a real timer, which needs the
    // event loop that Spin() runs.
    EXPECT_TRUE(Spin([this] { return hooks.icons.size() >= 3; }));
    EXPECT_NE(hooks.icons[0], hooks.icons[1]);
}

TEST_F(WindowModesTest, RightClickOnAPrivatePopupStopsBlinking) {
    S().TrayBlinking = true;
    GoToTray();
    Modes().StartTrayBlinking();
    // One tick leaves the blank icon in the tray, so the click must not only stop the timer but
    // also put the normal icon back.
    Modes().BlinkTick();
    TPopupItem* p = Show("hi", 0);
    p->RightClick();
    EXPECT_FALSE(Modes().Blinking());
    EXPECT_FALSE(Modes().BlinkPhase());
    EXPECT_EQ(hooks.icons.back(), false) << "the normal icon again";
    EXPECT_TRUE(Modes().InTray());
}

TEST_F(WindowModesTest, LeftClickOnAPopupRestoresOrBringsToFront) {
    TPopupItem* p = Show();
    p->LeftClick();
    EXPECT_EQ(hooks.front, 1);
    GoToTray();
    // Going into the tray closed the first popup, so a new one is needed and the old pointer must
    // not be used. In the tray the same click restores the window, whereas before it only brought
    // it to the front.
    p = Show();
    p->LeftClick();
    EXPECT_FALSE(Modes().InTray());
    EXPECT_EQ(hooks.shown, 1);
}

TEST_F(WindowModesTest, TaskbarFlashesFourTimes) {
    S().FlashWindow = true;
    c.host.Foreground = false;
    EXPECT_TRUE(Modes().WindowFlashing());
    EXPECT_TRUE(Modes().Flashing());
    // Two ticks more than there are flashes: the extra ones must do nothing, and the count is back
    // at 0 for the next series.
    for (int i = 0; i < 6; ++i)
        Modes().FlashTick();
    EXPECT_EQ(hooks.flashes, 4);
    EXPECT_FALSE(Modes().Flashing());
    EXPECT_EQ(Modes().FlashCount(), 0);
}

TEST_F(WindowModesTest, FlashingConditions) {
    struct Case {
        bool flashWindow, foreground, inTray, want;
    } cases[] = {
        {true, false, false, true},
        {false, false, false, false},
        {true, true, false, false},
        {true, false, true, false},
    };
    for (const Case& k : cases) {
        TestClient other;
        TWindowModes& m = other.client.WindowModes();
        HookLog h;
        h.Install(m.Hooks);
        other.client.Settings().FlashWindow = k.flashWindow;
        // ToTray doubles as the switch for the case: the MinimizeToTray() call below enters the
        // tray only when it is set.
        other.client.Settings().ToTray = k.inTray;
        other.host.Foreground = k.foreground;
        m.MinimizeToTray();
        EXPECT_EQ(m.WindowFlashing(), k.want);
        EXPECT_EQ(m.Flashing(), k.want);
    }
}

TEST_F(WindowModesTest, GoingIntoTheTrayStopsFlashing) {
    S().FlashWindow = true;
    c.host.Foreground = false;
    Modes().WindowFlashing();
    // One tick first, so that the trip into the tray interrupts a series that is under way.
    Modes().FlashTick();
    GoToTray();
    EXPECT_FALSE(Modes().Flashing());
    EXPECT_EQ(Modes().FlashCount(), 0);
}

// A step is 2, held within 1 and 255: 254 goes to 255 instead of 256, and 2 goes to 1 instead of
// 0. Transparency is off at exactly 255. Where the value cannot move, there is no status text and
// no hook call. TransparencyOn() tells what was last applied, not what the setting says, so it
// stays false for the start value 1.
TEST_F(WindowModesTest, OpacitySteps) {
    struct Case {
        int start;
        bool increase;
        int want;
        const char* status; // empty: nothing changed
        bool transparent;
    } cases[] = {
        {253, true, 255, " 100%", false}, {254, true, 255, " 100%", false}, {255, true, 255, "", false},
        {128, true, 130, " 50%", true},   {2, false, 1, " 0%", true},       {1, false, 1, "", false},
        {255, false, 253, " 99%", true},  {3, false, 1, " 0%", true},
    };
    for (const Case& k : cases) {
        TestClient t;
        HookLog h;
        h.Install(t.client.WindowModes().Hooks);
        t.client.Settings().Opacity = k.start;
        if (k.increase)
            t.client.WindowModes().IncreaseOpacity();
        else
            t.client.WindowModes().DecreaseOpacity();
        EXPECT_EQ(t.client.Settings().Opacity, k.want) << k.start;
        EXPECT_EQ(t.host.StatusTexts[1], k.status) << k.start;
        EXPECT_EQ(t.client.WindowModes().TransparencyOn(), k.transparent) << k.start;
        if (*k.status) {
            ASSERT_EQ(h.transparency.size(), 1u);
            EXPECT_EQ(h.transparency[0], std::make_pair(k.want, k.transparent));
            EXPECT_TRUE(t.client.WindowModes().OpacityShownRecently());
        } else {
            EXPECT_TRUE(h.transparency.empty());
            EXPECT_FALSE(t.client.WindowModes().OpacityShownRecently());
        }
    }
}

// A settings file may hold any number. Values below 1 become 1, as 0 would make the window
// invisible, and 400 becomes 255. A fully opaque result needs no hook call.
TEST_F(WindowModesTest, StartupOpacityIsKeptVisible) {
    const std::tuple<int, int, bool> cases[] = {
        {255, 255, false}, {200, 200, true}, {0, 1, true}, {-5, 1, true}, {400, 255, false}};
    for (auto [loaded, want, transparent] : cases) {
        TestClient t;
        HookLog h;
        h.Install(t.client.WindowModes().Hooks);
        t.client.Settings().Opacity = loaded;
        t.client.WindowModes().ApplyStartupOpacity();
        EXPECT_EQ(t.client.Settings().Opacity, want) << loaded;
        EXPECT_EQ(h.transparency.empty(), !transparent) << loaded;
    }
    EXPECT_EQ(OpacityPercentText(128), " 50%");
}

// One call both stores the setting and passes it to the platform, in the order of the calls.
TEST_F(WindowModesTest, AlwaysOnTopFollowsTheSetting) {
    Modes().SetAlwaysOnTop(true);
    EXPECT_TRUE(S().AlwaysOnTop);
    Modes().SetAlwaysOnTop(false);
    EXPECT_FALSE(S().AlwaysOnTop);
    EXPECT_EQ(hooks.onTop, (std::vector<bool>{true, false}));
}

TEST(RestoredWindowSize, ShrinksBy50NotBelowTheMinimum) {
    EXPECT_EQ(RestoredWindowSize({800, 600}), QSize(750, 550));
    // Each side is held on its own: 450 less 50 is 400, raised to 411, and 200 less 50 is 150,
    // raised to 186.
    EXPECT_EQ(RestoredWindowSize({450, 200}), QSize(411, 186));
}

namespace {
// Reads the settings in table order through the member pointers, so position n in the result is
// menu item n.
std::vector<bool> Keys(const TSettings& s) {
    std::vector<bool> out;
    for (const auto& item : kPopupMenuItems)
        out.push_back(s.*item.Key);
    return out;
}
} // namespace

// Items 0 to 3 form one group and 4 to 7 the other. A click sets its own key and clears the other
// three of its group. With all eight on, a click on item 1 clears 0, 2 and 3 and leaves 4 to 7
// alone.
TEST(PopupMenu, ClicksAreExclusiveWithinTheirGroup) {
    TSettings s;
    for (const auto& item : kPopupMenuItems)
        s.*item.Key = true;
    ClickPopupMenuItem(s, 1); // "Popup Always"
    EXPECT_EQ(Keys(s), (std::vector<bool>{false, true, false, false, true, true, true, true}));
    ClickPopupMenuItem(s, 7); // "Private Only"
    EXPECT_EQ(Keys(s), (std::vector<bool>{false, true, false, false, false, false, false, true}));
    ClickPopupMenuItem(s, 3);
    EXPECT_EQ(Keys(s), (std::vector<bool>{false, false, false, true, false, false, false, true}));
    ClickPopupMenuItem(s, 99); // no such item
    EXPECT_EQ(Keys(s), (std::vector<bool>{false, false, false, true, false, false, false, true}));
}

TEST(PopupMenu, StartupAppliesTrueKeysInTableOrder) {
    TSettings s;
    for (const auto& item : kPopupMenuItems)
        s.*item.Key = false;
    s.PopupNever = s.PopupAlways = true;       // the later one wins
    s.PopupActive = s.PopupPrivateOnly = true; // likewise
    // The result holds the chosen item of each group. Keys 0 and 1 were both on and so were 5 and
    // 7; the later one of each pair stays, and the loser's key is cleared in the settings.
    EXPECT_EQ(LoadPopupMenu(s), (std::array<int, 2>{1, 7}));
    EXPECT_EQ(Keys(s), (std::vector<bool>{false, true, false, false, false, false, false, true}));

    TSettings none;
    for (const auto& item : kPopupMenuItems)
        none.*item.Key = false;
    // With no key on, the defaults are only returned as the chosen items; the settings themselves
    // stay off.
    EXPECT_EQ(LoadPopupMenu(none), kPopupMenuDefaults);
    EXPECT_EQ(Keys(none), std::vector<bool>(8, false)) << "no key is invented";
}
