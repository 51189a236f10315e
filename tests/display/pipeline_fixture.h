#pragma once
#include "display/output_pipeline.h"
#include "display/palette.h"
#include "support/test_client.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A home directory of the test's own, with its log directory.
struct TestHome {
    QTemporaryDir dir;
    TestHome() {
        qputenv("QUORVEL_HOME", dir.path().toUtf8());
        QDir(dir.path()).mkpath("Logs");
    }
};

// A client with a fixed clock (03:04:05 local time on 2 January 2026), recorded log lines and
// no tray or popup surprises: every test states the settings it depends on.
class PipelineTest : public ::testing::Test {
protected:
    TestHome home;
    TestClient tc;
    TClient& client = tc.client;
    TSettings& s = client.Settings();
    FakeHost& host = tc.host;
    TOutputPipeline& out = client.Output();
    std::vector<std::pair<std::string, std::string>> logs;

    static int64_t FixedTime() { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)).toMSecsSinceEpoch(); }

    int focusBefore = 0;
    int Focused() const { return host.FocusCalls - focusBefore; }

    void SetUp() override {
        focusBefore = host.FocusCalls;
        out.Clock.Now = [] { return FixedTime(); };
        out.LogTap = [this](const std::string& name, const std::string& line) {
            logs.emplace_back(name, line);
        };
        s.Timestamp = false;
        s.PopupNever = false;
        s.PopupAlways = true;
        s.PopupTrayOnly = false;
        s.PopupNoFocus = false;
        s.PopupAll = true;
    }

    void Show(const std::string& window, const std::string& text) { out.ShowLine(window, text); }
    MemoryOutputView* View(const std::string& w) { return tc.View(w); }
    MemoryOutputView& Server() { return *tc.ServerView(); }
    int Index(const std::string& w) { return client.Windows().Find(w); }
    TRgb TextColor() { return ColorOf(s.ActiveColors, SlotText); }
};
