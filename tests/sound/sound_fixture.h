#pragma once
// A client with real audio output on SDL's disk driver (the mix goes to a file in real time, so
// sounds end and report it as they would on a device) and test sounds made by sox.
#include "notify/sound_events.h"
#include "support/test_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

class SoundTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("QUORVEL_HOME", home.path().toLocal8Bit());
        qputenv("SDL_AUDIODRIVER", "disk");
        qputenv("SDL_DISKAUDIOFILE", (home.path() + "/out.raw").toLocal8Bit());
        t = std::make_unique<TestClient>();
        auto& s = t->client.Settings();
        s.EnableSound = true;
        s.IgnoreRepeat = false;
        ASSERT_TRUE(Sounds().LoadSoundLibrary());
        Sounds().InitSoundOutput();
        ASSERT_TRUE(Sounds().SoundOutputReady());
        Sounds().SetSoundVolume(80);
    }
    void TearDown() override {
        if (t)
            Sounds().FreeSoundOutput();
        t.reset();
    }

    TSoundEvents& Sounds() { return t->client.Sounds(); }
    TSettings& Settings() { return t->client.Settings(); }

    // A sine tone made by sox below the home directory; returns its absolute path.
    std::string Tone(const QString& name, double seconds, int hz = 440) {
        QString path = home.path() + "/" + name;
        int rc = QProcess::execute("sox", {"-q", "-n", "-r", "44100", "-c", "1", path, "synth",
                                           QString::number(seconds), "sine", QString::number(hz)});
        EXPECT_EQ(rc, 0) << "sox failed for " << name.toStdString();
        return path.toStdString();
    }
    std::string Write(const QString& name, const QByteArray& bytes) {
        QString path = home.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path.toStdString();
    }

    // Processes events until the condition holds or the bound passes.
    bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    QTemporaryDir home;
    std::unique_ptr<TestClient> t;
};
