// A channel named in Cyrillic with an emoji, joined on a real ngircd: the main window's title and
// the channel's tab show the name as typed.
#include "app/client.h"
#include "app/ui/main_window.h"
#include "display/output_pipeline.h"
#include "protocol/connection_state.h"
#include "protocol/server_link.h"
#include "support/ngircd_peer.h"

#include <QEventLoop>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>

namespace {

// Waits by running a nested event loop in steps of 10 ms. Sleeping instead would stop the window's
// own timers and socket events, and the awaited state would never come. The condition is tested
// before the deadline, so one that already holds succeeds at once.
bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QStringList TabTexts(QTabBar* bar) {
    QStringList out;
    for (int i = 0; i < bar->count(); ++i)
        out << bar->tabText(i);
    return out;
}

} // namespace

TEST(CharsetUi, ChannelNameInTitleAndTab) {
    NgircdPeer server;
    ASSERT_TRUE(server.Start());
    QTemporaryDir home;
    // Set before the window is built, so it is in place from the constructor on. The inner scope
    // destroys the window before the variable is cleared and the directory removed.
    qputenv("QUORVEL_HOME", home.path().toUtf8());
    {
        TMainWindow form;
        form.show();
        auto& c = form.Client();
        c.Settings().Nickname = "ann";
        c.Settings().Servers = {"127.0.0.1:" + std::to_string(server.Port())};
        c.Settings().ServerCount = 1;
        c.Settings().ActiveServer = 0;
        c.Settings().Reconnect = false;
        c.Link().Connect1Click();
        // An IRC server accepts JOIN only after registration.
        ASSERT_TRUE(WaitFor([&] { return c.State().Registration == TRegistration::Registered; }));
        // The emoji lies outside the 16-bit range and takes two UTF-16 units, so the name has 6
        // units but 11 bytes in UTF-8 (1 + 3 × 2 + 4). A conversion unit by unit would break it.
        const QString name = QString::fromUtf16(u"#\u0447\u0430\u0442\U0001F600"); // #чат😀
        c.Output().SendLine(*c.Windows().At(0).OutputView, "JOIN " + std::string(name.toUtf8().constData()));
        auto* bar = form.findChild<QTabBar*>("PageControl1");
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(WaitFor([&] { return TabTexts(bar).contains(name); }))
            << TabTexts(bar).join('|').toStdString();
        EXPECT_TRUE(WaitFor([&] { return form.windowTitle().startsWith(name + " (1) - Quorvel"); }))
            << form.windowTitle().toStdString();
    }
    qunsetenv("QUORVEL_HOME");
}
