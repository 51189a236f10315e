// The window modes and the sound events on their own, over recording doubles of what they need:
// no client, no host, no popup manager.
#include "notify/notify_needs.h"
#include "notify/sound_events.h"
#include "notify/window_modes.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Stands in for everything the window modes ask of their surroundings. A test sets inFront
// beforehand as the answer; popup closings are counted, and status texts are kept in call order
// together with their panel number.
struct RecordingModesNeeds : IWindowModesNeeds {
    bool inFront = false;
    int popupCloses = 0;
    std::vector<std::pair<int, std::string>> status;
    void CloseAllPopups() override { ++popupCloses; }
    bool MainWindowInFront() override { return inFront; }
    void ShowStatusText(int panel, const std::string& text) override { status.push_back({panel, text}); }
};

struct RecordingSoundNeeds : ISoundNeeds {
    int asked = 0;
    // The answer stays false; what counts is whether the question is put at all.
    bool WindowFlashing() override {
        ++asked;
        return false;
    }
};

} // namespace

TEST(WindowModesNeeds, TrayTripClosesThePopupsBothWays) {
    RecordingModesNeeds needs;
    TSettings settings;
    settings.ToTray = true;
    TWindowModes modes(needs, settings);
    // The hook has to answer true: a refused tray icon leaves InTray() false, and there would be
    // no way back to test.
    modes.Hooks.AddTrayIcon = [] { return true; };
    modes.MinimizeToTray();
    ASSERT_TRUE(modes.InTray());
    EXPECT_EQ(needs.popupCloses, 1);
    modes.RestoreFromTray();
    EXPECT_FALSE(modes.InTray());
    EXPECT_EQ(needs.popupCloses, 2);
}

TEST(WindowModesNeeds, OpacityStepsShowThePercentInPanelOne) {
    RecordingModesNeeds needs;
    TSettings settings;
    settings.Opacity = 200;
    TWindowModes modes(needs, settings);
    modes.IncreaseOpacity();
    modes.DecreaseOpacity();
    modes.DecreaseOpacity();
    EXPECT_EQ(settings.Opacity, 198);
    using Lines = std::vector<std::pair<int, std::string>>;
    // One step is 2 of 255 and the percent is cut, not rounded: 202 gives 79.2, 200 gives 78.4 and
    // 198 gives 77.6, shown as 79, 78 and 77.
    EXPECT_EQ(needs.status, (Lines{{1, " 79%"}, {1, " 78%"}, {1, " 77%"}}));
}

TEST(WindowModesNeeds, FlashingOnlyWhenTheMainWindowIsNotInFront) {
    struct Case {
        bool flashWindow, inFront, flashes;
    };
    // Flashing needs both the setting and a window that is not in front; taking away either one is
    // enough to stop it.
    for (const Case& c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        RecordingModesNeeds needs;
        needs.inFront = c.inFront;
        TSettings settings;
        settings.FlashWindow = c.flashWindow;
        TWindowModes modes(needs, settings);
        EXPECT_EQ(modes.WindowFlashing(), c.flashes) << c.flashWindow << c.inFront;
        EXPECT_EQ(modes.Flashing(), c.flashes) << c.flashWindow << c.inFront;
    }
}

TEST(SoundNeeds, OnlyTheWindowFlashingEventAsksAboutTheWindow) {
    RecordingSoundNeeds needs;
    TSettings settings;
    settings.EnableSound = true;
    TSoundEvents sounds(needs, settings);
    for (int event = 0; event < kSoundEventCount; ++event)
        if (event != SndWindowFlashing)
            sounds.RaiseSoundEvent(event);
    sounds.ProcessSoundEvents();
    EXPECT_EQ(needs.asked, 0);
    sounds.RaiseSoundEvent(SndWindowFlashing);
    sounds.ProcessSoundEvents();
    EXPECT_EQ(needs.asked, 1);
    // The answer was false, yet the event is used up: it does not stay pending for the next round.
    EXPECT_FALSE(sounds.Pending(SndWindowFlashing));
}
