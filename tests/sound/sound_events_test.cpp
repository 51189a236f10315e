/*
 * Plays generated sound files through the client's sound events and checks what is heard, dropped
 * or released. An event is first raised, which marks it pending, and then processed, which looks
 * up its file in the settings and clears the mark; a direct play request skips both steps.
 * Playback runs in real time, but its end is noticed only when the Qt event loop runs. Tests that
 * need the end therefore wait with WaitFor, and the others can rely on a started sound still
 * counting as playing.
 */
#include "sound_fixture.h"

#include "notify/window_modes.h"

#include <QFileInfo>

namespace {
// Brings a path into the absolute form that CurrentFile() is compared with.
std::string Abs(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

// The mixer library is mapped into this process.
bool MixerMapped() {
    // A maps file that cannot be opened counts as not mapped.
    QFile maps("/proc/self/maps");
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libSDL2_mixer");
}
} // namespace

// The start-up check lets the mixer go again; the first sound loads it and takes the device, which
// stays until the shutdown releases both.
TEST_F(SoundTest, TheMixerIsCarriedOnlyFromTheFirstSoundToTheShutdown) {
    EXPECT_TRUE(Sounds().SoundOutputReady());
    EXPECT_FALSE(MixerMapped());
    Sounds().PlaySoundFile(Tone("first.wav", 0.1));
    ASSERT_TRUE(Sounds().Playing());
    EXPECT_TRUE(MixerMapped());
    ASSERT_TRUE(WaitFor([&] { return !Sounds().Playing(); }));
    // The end of a sound frees its channel but not the library, so the second sound finds it still
    // loaded.
    EXPECT_TRUE(MixerMapped());
    Sounds().PlaySoundFile(Tone("second.wav", 0.1));
    EXPECT_TRUE(Sounds().Playing());
    Sounds().StopSound();
    // The fixture's TearDown calls this again, so a repeated release must do no harm.
    Sounds().FreeSoundOutput();
    EXPECT_FALSE(MixerMapped());
    EXPECT_FALSE(Sounds().SoundOutputReady());
}

TEST_F(SoundTest, EventPlaysItsFileAndTheEndReleasesIt) {
    // Two formats, because the mixer decodes each with different code.
    for (const char* name : {"join.wav", "join.ogg"}) {
        SCOPED_TRACE(name);
        std::string file = Tone(name, 0.2);
        Settings().SoundFiles[SndJoin] = file;
        Sounds().RaiseSoundEvent(SndJoin);
        Sounds().ProcessSoundEvents();
        EXPECT_FALSE(Sounds().Pending(SndJoin));
        ASSERT_TRUE(Sounds().Playing());
        EXPECT_EQ(Sounds().CurrentFile(), Abs(file));
        // The end reaches the main thread as a queued call and frees the channel.
        ASSERT_TRUE(WaitFor([&] { return !Sounds().Playing(); }));
        EXPECT_EQ(Sounds().CurrentFile(), "");
    }
    // The mix really reached the output: the disk sink holds non-silent samples.
    QFile out(home.path() + "/out.raw");
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    QByteArray pcm = out.readAll();
    EXPECT_GT(pcm.size(), 0);
    EXPECT_GT(pcm.count('\0'), 0);
    // The counts are of bytes: some zeros and some non-zeros mean that the output is neither empty
    // nor pure silence.
    EXPECT_LT(pcm.count('\0'), pcm.size());
}

TEST_F(SoundTest, EndCallbackLetsTheNextEventBeHeardUnderIgnoreRepeat) {
    Settings().IgnoreRepeat = true;
    Settings().SoundFiles[SndJoin] = Tone("a.wav", 0.2);
    std::string part = Tone("b.wav", 0.2, 880);
    Settings().SoundFiles[SndPart] = part;
    Sounds().RaiseSoundEvent(SndJoin);
    Sounds().ProcessSoundEvents();
    Sounds().RaiseSoundEvent(SndPart);
    Sounds().ProcessSoundEvents(); // dropped: the join sound still plays
    EXPECT_EQ(Sounds().CurrentFile(), Abs(Settings().SoundFiles[SndJoin]));
    // This wait also runs the event loop; without it the join sound would still count as playing
    // and the part would be dropped again.
    ASSERT_TRUE(WaitFor([&] { return !Sounds().Playing(); }));
    Sounds().RaiseSoundEvent(SndPart);
    Sounds().ProcessSoundEvents();
    EXPECT_EQ(Sounds().CurrentFile(), Abs(part));
}

TEST_F(SoundTest, RepeatRuleDecidesBetweenPendingEvents) {
    std::string join = Tone("join.wav", 3);
    std::string part = Tone("part.wav", 3, 880);
    struct Case {
        bool ignoreRepeat;
        std::string heard;
    } cases[] = {{true, join}, {false, part}};
    // Both tones last three seconds, so neither can end by itself during a case. With the rule on,
    // the join starts and the part is dropped because something is playing; with it off, the part
    // replaces the join.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ignoreRepeat);
        Sounds().StopSound();
        Settings().IgnoreRepeat = c.ignoreRepeat;
        Settings().SoundFiles[SndJoin] = join;
        Settings().SoundFiles[SndPart] = part;
        // A join and a part in the same burst of lines.
        Sounds().RaiseSoundEvent(SndPart);
        // Raised after the part but expected to start first, so the order of raising does not
        // decide which one is heard.
        Sounds().RaiseSoundEvent(SndJoin);
        Sounds().ProcessSoundEvents();
        EXPECT_EQ(Sounds().CurrentFile(), Abs(c.heard));
    }
}

// With the rule off, the second file replaces the first. With it on, the request for the first is
// dropped and the second plays on, so the same file is expected twice.
TEST_F(SoundTest, RequestWhilePlayingReplacesOrIsDropped) {
    std::string first = Tone("first.wav", 3);
    std::string second = Tone("second.wav", 3, 880);
    Settings().IgnoreRepeat = false;
    Sounds().PlaySoundFile(first);
    Sounds().PlaySoundFile(second);
    EXPECT_EQ(Sounds().CurrentFile(), Abs(second));
    Settings().IgnoreRepeat = true;
    Sounds().PlaySoundFile(first);
    EXPECT_EQ(Sounds().CurrentFile(), Abs(second));
    Sounds().StopSound();
    EXPECT_FALSE(Sounds().Playing());
}

TEST_F(SoundTest, EnableSoundOffSilencesEventsButNotTheDirectPlay) {
    std::string file = Tone("t.wav", 0.5);
    Settings().EnableSound = false;
    Settings().SoundFiles[SndNotice] = file;
    Sounds().RaiseSoundEvent(SndNotice);
    Sounds().ProcessSoundEvents();
    EXPECT_FALSE(Sounds().Playing());
    // The mark is cleared even with sound off; otherwise old events would be heard as soon as it
    // is switched on again.
    EXPECT_FALSE(Sounds().Pending(SndNotice));
    // The options dialog's test button plays regardless.
    Sounds().PlaySoundFile(file);
    EXPECT_TRUE(Sounds().Playing());
}

TEST_F(SoundTest, MissingOrCorruptFilePlaysNothingAndTheNextIsTried) {
    std::string good = Tone("good.wav", 0.5);
    // The length is given because the data contains zero bytes: 4 + 4 + 4 + 12 = 24. Without it
    // the array would end at the first zero, after five bytes.
    QByteArray garbage("RIFF\x10\0\0\0WAVEjunkjunkjunk", 24);
    // In order: a missing file, a broken header, noise under an .ogg name, an empty file and a
    // directory.
    std::string bad[] = {home.path().toStdString() + "/nothing.wav", Write("bad.wav", garbage),
                         Write("bad.ogg", QByteArray(5000, 'x')), Write("empty.mp3", QByteArray()),
                         home.path().toStdString()};
    for (const auto& file : bad) {
        SCOPED_TRACE(file);
        Sounds().PlaySoundFile(file);
        EXPECT_FALSE(Sounds().Playing());
        // A good file after each bad one shows that the failure left nothing behind that blocks
        // the next sound.
        Sounds().PlaySoundFile(good);
        EXPECT_TRUE(Sounds().Playing());
        // The good tone lasts half a second and would otherwise still be playing when the next bad
        // file is checked.
        Sounds().StopSound();
    }
}

TEST_F(SoundTest, RelativePathIsTakenBelowTheHomeDirectory) {
    // sox does not create missing directories.
    QDir(home.path()).mkpath("snd");
    std::string file = Tone("snd/rel.wav", 0.5);
    // A backslash in a stored path has to work as a directory separator; the direct request below
    // uses a forward slash and must reach the same file.
    Settings().SoundFiles[SndKick] = "snd\\rel.wav";
    Sounds().RaiseSoundEvent(SndKick);
    Sounds().ProcessSoundEvents();
    EXPECT_EQ(Sounds().CurrentFile(), Abs(file));
    Sounds().StopSound();
    Sounds().PlaySoundFile("snd/rel.wav");
    EXPECT_EQ(Sounds().CurrentFile(), Abs(file));
}

TEST_F(SoundTest, VolumeIsHeldWithinRange) {
    std::string file = Tone("v.wav", 0.5);
    Sounds().PlaySoundFile(file);
    // Values outside 0 to 100 are held at the nearer end: -5 gives 0 and 250 gives 100.
    for (auto [given, held] : {std::pair{0, 0}, {50, 50}, {100, 100}, {-5, 0}, {250, 100}}) {
        Sounds().SetSoundVolume(given);
        EXPECT_EQ(Sounds().SoundVolume(), held) << given;
    }
    // Volume 0 was among the values, so muting must not stop the sound.
    EXPECT_TRUE(Sounds().Playing());
}

TEST_F(SoundTest, WindowFlashingSoundOnlyWhenTheFlashStarts) {
    std::string file = Tone("flash.wav", 0.5);
    Settings().SoundFiles[SndWindowFlashing] = file;
    struct Case {
        bool flashWindow;
        bool foreground;
        bool heard;
    } cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flashWindow << c.foreground);
        Sounds().StopSound();
        Settings().FlashWindow = c.flashWindow;
        t->host.Foreground = c.foreground;
        Sounds().RaiseSoundEvent(SndWindowFlashing);
        Sounds().ProcessSoundEvents();
        EXPECT_EQ(Sounds().Playing(), c.heard);
        EXPECT_FALSE(Sounds().Pending(SndWindowFlashing));
    }
}

// A plain TEST, because the fixture's SetUp would load the library. EnableSound is on, so the
// silence cannot be put down to the setting.
TEST(SoundSilentTest, WithoutOutputEveryRequestDoesNothing) {
    TestClient t;
    QTemporaryDir home;
    t.client.Settings().EnableSound = true;
    // No LoadSoundLibrary / InitSoundOutput: the silent client.
    t.client.Settings().SoundFiles[SndJoin] = (home.path() + "/x.wav").toStdString();
    t.client.Sounds().RaiseSoundEvent(SndJoin);
    t.client.Sounds().ProcessSoundEvents();
    t.client.Sounds().PlaySoundFile("x.wav");
    t.client.Sounds().StopSound();
    t.client.Sounds().SetSoundVolume(30);
    EXPECT_FALSE(t.client.Sounds().SoundLibraryLoaded());
    EXPECT_FALSE(t.client.Sounds().Playing());
    EXPECT_FALSE(t.client.Sounds().PlayChipTune());
}
