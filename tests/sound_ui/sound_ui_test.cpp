// "Enable Sound" and "Sound Setup" in the real main window, over SDL's disk audio driver.
#include "app/client.h"
#include "app/ui/about_box.h"
#include "app/ui/main_window.h"
#include "config/ui/options_dialog.h"
#include "notify/sound_events.h"
#include "notify/ui/sound_ui.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {
// The main window with its own home directory and a chosen audio driver. The directory is declared
// first and so outlives the window.
struct Form {
    QTemporaryDir home;
    std::unique_ptr<TMainWindow> form;
    explicit Form(const char* driver) {
        qputenv("QUORVEL_HOME", home.path().toUtf8());
        qputenv("SDL_AUDIODRIVER", driver);
        qputenv("SDL_DISKAUDIOFILE", (home.path() + "/out.raw").toUtf8());
        // Created only after the variables are set, because the driver and the home directory are
        // read from them while the client starts.
        form = std::make_unique<TMainWindow>();
    }
    ~Form() {
        // The window goes first, while its directory and variables are still in place; the
        // variables are then removed so that they do not reach the next test.
        form.reset();
        qunsetenv("QUORVEL_HOME");
        qunsetenv("SDL_AUDIODRIVER");
    }
    TClient& Client() { return form->Client(); }
    QAction* Action(const char* name) { return form->findChild<QAction*>(name); }
};
} // namespace

TEST(SoundUi, EnableSoundTogglesTheSettingAndStopsThePlayingSound) {
    Form f("disk");
    ASSERT_TRUE(f.Client().Sounds().SoundLibraryLoaded());
    QAction* enable = f.Action("EnableSound1");
    QAction* setup = f.Action("SoundSetup1");
    // findChild gives null for an unknown object name, so both are checked before use.
    ASSERT_TRUE(enable && setup);
    EXPECT_EQ(enable->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
    EXPECT_TRUE(setup->isEnabled());

    QString wav = f.home.path() + "/long.wav";
    // Three seconds, so that the silence after the second trigger comes from the action and not
    // from the end of the file.
    ASSERT_EQ(QProcess::execute("sox", {"-q", "-n", "-r", "44100", wav, "synth", "3", "sine", "440"}), 0);
    // Written straight to the setting, past the action: the trigger must start from this value and
    // end at true, with the check mark following.
    f.Client().Settings().EnableSound = false;
    enable->trigger();
    EXPECT_TRUE(f.Client().Settings().EnableSound);
    EXPECT_TRUE(enable->isChecked());
    f.Client().Sounds().PlaySoundFile(wav.toStdString());
    ASSERT_TRUE(f.Client().Sounds().Playing());
    enable->trigger();
    EXPECT_FALSE(f.Client().Settings().EnableSound);
    EXPECT_FALSE(f.Client().Sounds().Playing());

    // A right click on the toolbar button toggles it too.
    auto* button = f.form->findChild<QToolButton*>("SoundSetupButton");
    ASSERT_TRUE(button);
    // Emits the signal that a right click would cause, so no mouse position or visible button is
    // needed.
    emit button->customContextMenuRequested({});
    EXPECT_TRUE(f.Client().Settings().EnableSound);
}

TEST(SoundUi, WithoutAudioOutputTheSoundSetupIsDisabled) {
    // SDL knows no driver of this name, so audio cannot start, and the client then reports the
    // library as not loaded.
    Form f("no-such-driver");
    EXPECT_FALSE(f.Client().Sounds().SoundLibraryLoaded());
    EXPECT_FALSE(f.Action("SoundSetup1")->isEnabled());
    EXPECT_FALSE(f.form->findChild<QToolButton*>("SoundSetupButton")->isEnabled());
}

TEST(SoundUi, AboutBoxPlaysTheTuneAndKeepsEventSoundsOff) {
    Form f("disk");
    auto& s = f.Client().Settings();
    auto& sounds = f.Client().Sounds();
    s.EnableSound = true;
    s.ChipTune = true;
    QString wav = f.home.path() + "/join.wav";
    ASSERT_EQ(QProcess::execute("sox", {"-q", "-n", "-r", "44100", wav, "synth", "0.3", "sine", "440"}), 0);
    s.SoundFiles[SndJoin] = wav.toStdString();

    // Declared after the form, so it is destroyed first and detaches from its parent, which would
    // otherwise delete an object on the stack.
    TAboutBox box(f.form.get());
    // Results are collected here and checked after the box has closed. A failed ASSERT inside the
    // callback would leave only the callback, skip accept() and keep the box open.
    bool openedWithTune = false, eventSilent = false, clickStopped = false, clickRestarted = false;
    QTimer::singleShot(0, &box, [&] {
        // While the tune plays the setting itself is switched off, which is what silences the join
        // event raised next.
        openedWithTune = sounds.TunePlaying() && sounds.Playing() && !s.EnableSound;
        sounds.RaiseSoundEvent(SndJoin);
        sounds.ProcessSoundEvents();
        // The tune has no file path, so an empty current file means that the event did not replace
        // it.
        eventSilent = sounds.TunePlaying() && sounds.CurrentFile().empty();
        auto* picture = box.findChild<QWidget*>("Image1");
        QTest::mouseClick(picture, Qt::LeftButton);
        clickStopped = !sounds.Playing() && !sounds.TunePlaying();
        // The second click also leaves the tune playing when the box closes, so the checks after
        // RunAboutBox show that closing stops it and restores EnableSound.
        QTest::mouseClick(picture, Qt::LeftButton);
        clickRestarted = sounds.TunePlaying();
        box.accept();
    });
    RunAboutBox(*f.form, box);
    EXPECT_TRUE(openedWithTune);
    EXPECT_TRUE(eventSilent);
    EXPECT_TRUE(clickStopped);
    EXPECT_TRUE(clickRestarted);
    EXPECT_FALSE(sounds.Playing());
    EXPECT_FALSE(sounds.TunePlaying());
    EXPECT_TRUE(s.EnableSound);
}

TEST(SoundUi, OptionsDialogPlayButtonReturnsWhenTheSoundEnds) {
    Form f("disk");
    auto& s = f.Client().Settings();
    QString wav = f.home.path() + "/short.wav";
    ASSERT_EQ(QProcess::execute("sox", {"-q", "-n", "-r", "44100", wav, "synth", "0.2", "sine", "440"}), 0);
    // Assigned before the dialog is built, so that its play button finds a file and is enabled.
    s.SoundFiles[0] = wav.toStdString();
    s.EnableSound = false; // the test button plays regardless
    TOptionsDialog dialog(*f.form, TOptionsPage::Sounds);
    dialog.show();
    auto* play = dialog.findChild<QToolButton*>("BitBtn9");
    auto* stop = dialog.findChild<QToolButton*>("BitBtn12");
    ASSERT_TRUE(play && stop);
    ASSERT_TRUE(play->isEnabled());
    play->click();
    EXPECT_TRUE(f.Client().Sounds().Playing());
    EXPECT_TRUE(stop->isVisible());
    QDeadlineTimer deadline(5000);
    // The end of the 0.2 second tone arrives through the event loop; the five-second limit keeps a
    // lost notification from hanging the test.
    while (f.Client().Sounds().Playing() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(f.Client().Sounds().Playing());
    // Checked with no further event processing, so the buttons must have swapped back by the time
    // the sound is seen to have ended.
    EXPECT_TRUE(play->isVisible());
    EXPECT_FALSE(stop->isVisible());
}
