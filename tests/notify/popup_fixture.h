#pragma once
// A popup manager over recording views with fixed text metrics, on a work area the test chooses.
#include "notify/popup_manager.h"
#include "notify/window_modes.h"
#include "support/test_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

struct TViewLog {
    int Created = 0, Destroyed = 0, Shown = 0;
    std::vector<TPopupContent> Contents;
};

class FakePopupView : public IPopupView {
public:
    FakePopupView(const TPopupContent& c, std::shared_ptr<TViewLog> log) : m_log(std::move(log)), Content(c) {
        ++m_log->Created;
        m_log->Contents.push_back(c);
    }
    ~FakePopupView() override { ++m_log->Destroyed; }
    // 6 pixels a character, 13 a line, wrapped at 190 pixels.
    TPopupMetrics Measure() override {
        TPopupMetrics m;
        m.TitleWidth = 6 * static_cast<int>(Content.Title.size());
        m.TitleHeight = 13;
        m.TimeWidth = 6 * static_cast<int>(Content.Time.size());
        m.TimeHeight = 13;
        int perLine = 190 / 6;
        m.BodyHeight = 13 * ((static_cast<int>(Content.Text.size()) + perLine - 1) / perLine);
        return m;
    }
    void Place(const QRect& r) override { Rect = r; }
    void SetAlpha(int a) override { Alphas.push_back(a); }
    void Show() override { ++m_log->Shown; }

    std::shared_ptr<TViewLog> m_log;
    TPopupContent Content;
    QRect Rect;
    std::vector<int> Alphas;
};

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Popups().WorkArea = [this] { return Work; };
        Popups().NowMs = [this] { return Now; };
        Popups().SetViewFactory(
            [this](const TPopupContent& c) { return std::make_unique<FakePopupView>(c, Log); });
        Log->Created = Log->Destroyed = 0; // the DefaultHeight probe
        Log->Contents.clear();
    }
    TPopupManager& Popups() { return c.client.Popups(); }
    TWindowModes& Modes() { return c.client.WindowModes(); }
    FakePopupView* ViewOf(TPopupItem* p) { return static_cast<FakePopupView*>(p->View()); }
    TPopupItem* Show(const std::string& text = "hello", int kind = 1) {
        Now += 1000; // each one in its own second: the flood bound stays out of the way
        return Popups().ShowPopup("bob", text, "", kind);
    }
    // Steps the running timer until the popup reaches the state (or closes); at most 100 steps.
    static void StepTo(TPopupItem* p, int state) {
        for (int i = 0; i < 100 && !p->Closed() && p->PopupState() != state; ++i)
            p->OnTimer(p->ActiveTimer());
    }
    // Runs the event loop until done() or 5 s passed (a bound, not a measurement).
    static bool Spin(const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    }

    TestClient c;
    QRect Work{100, 50, 1024, 700};
    qint64 Now = 0;
    std::shared_ptr<TViewLog> Log = std::make_shared<TViewLog>();
};
