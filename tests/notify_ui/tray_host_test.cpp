// The tray under a real X server with a real tray host (trayer): minimising with ToTray puts the
// program into the tray, blinking swaps the icon, and a click on the icon brings the window back.
// The parent test starts Xvfb and the tray host, then runs this binary's child test inside them.
#include "app/client.h"
#include "app/ui/main_window.h"
#include "notify/popup_manager.h"
#include "notify/ui/notify_window.h"
#include "notify/window_modes.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>

namespace {

bool Wait(const std::function<bool()>& pred, int timeoutMs = 8000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace

TEST(TrayHost, MinimiseBlinkAndClickBackUnderXvfb) {
    for (const char* tool : {"xvfb-run", "trayer", "xdotool"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    QTemporaryDir runtime;
    // The tray host first, then the child test; both end with the X server.
    const QString script = QStringLiteral(
        "trayer --edge top --align right --widthtype pixel --width 200 --heighttype pixel --height 32 "
        ">/dev/null 2>&1 & tray=$!; "
        "\"$0\" --gtest_filter=TrayHostChild.*; rc=$?; kill $tray; exit $rc");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORVEL_TRAY_CHILD", "1");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start("xvfb-run", {"-a", "-s", "-screen 0 1024x768x24", "sh", "-c", script,
                         QCoreApplication::applicationFilePath()});
    ASSERT_TRUE(p.waitForFinished(90000));
    const std::string out = p.readAll().toStdString();
    ASSERT_EQ(p.exitCode(), 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

TEST(TrayHostChild, Run) {
    if (!qEnvironmentVariableIsSet("QUORVEL_TRAY_CHILD"))
        GTEST_SKIP() << "runs inside the tray host test";
    ASSERT_TRUE(Wait([] { return QSystemTrayIcon::isSystemTrayAvailable(); })) << "no tray host";

    QTemporaryDir home;
    {
        QFile f(home.filePath("quorvel.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Main]\r\nToTray=1\r\n");
    }
    qputenv("QUORVEL_HOME", home.path().toUtf8());
    auto form = std::make_unique<TMainWindow>();
    form->show();
    TWindowModes& modes = form->Client().WindowModes();
    TNotifyWindow* notify = form->findChild<TNotifyWindow*>("NotifyWindow");
    ASSERT_TRUE(notify);
    QSystemTrayIcon* tray = notify->TrayIcon();

    form->showMinimized();
    ASSERT_TRUE(Wait([&] { return modes.InTray(); }));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(tray->isVisible());
    EXPECT_EQ(tray->toolTip(), form->windowTitle().left(63));

    // A window that closes while the main window hides in the tray must not end the program.
    int lastClosed = 0;
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, [&lastClosed] { ++lastClosed; });
    {
        QDialog box;
        box.show();
        Wait([&] { return box.isVisible(); }, 1000);
        box.close();
    }
    form->ShowPopup("bob", "hi", "", 0);
    form->Client().Popups().CloseAllPopups();
    QCoreApplication::processEvents();
    EXPECT_EQ(lastClosed, 0);

    // Blinking alternates the program's icon with the empty one.
    modes.SetTimerIntervals(20, 20);
    modes.StartTrayBlinking();
    ASSERT_TRUE(Wait([&] { return modes.BlinkPhase(); }));
    EXPECT_EQ(tray->icon().cacheKey(), notify->BlankIcon().cacheKey());
    ASSERT_TRUE(Wait([&] { return !modes.BlinkPhase(); }));
    EXPECT_EQ(tray->icon().cacheKey(), notify->ProgramIcon().cacheKey());

    // A real click on the embedded icon.
    ASSERT_TRUE(Wait([&] { return tray->geometry().isValid() && !tray->geometry().isEmpty(); }))
        << "the icon was not embedded";
    const QPoint c = tray->geometry().center();
    QProcess::execute("xdotool", {"mousemove", QString::number(c.x()), QString::number(c.y()), "click", "1"});
    EXPECT_TRUE(Wait([&] { return !modes.InTray(); }));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(tray->isVisible());
    EXPECT_FALSE(modes.Blinking()) << "restoring stops the blinking";
    form.reset();
    qunsetenv("QUORVEL_HOME");
}
