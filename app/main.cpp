#include "app/memory_use.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "app/ui/main_window.h"
#include "config/home_dir.h"
#include "config/settings.h"

#include <QApplication>
#include <QIcon>
#include <QProcess>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnTerminate(int) {
    char c = 1;
    // Only async-signal-safe work here; the event loop does the shutdown.
    [[maybe_unused]] auto n = write(g_signalPipe[1], &c, 1);
}

// Without a session bus nothing may start one: libdbus and GLib would autolaunch a dbus-daemon
// (and, through it, a keyring daemon) that outlives the client. The user's bus socket is used when
// it exists; else an address that fails at once: no bus, no keyring (passwords for this run only).
void StayOffAutolaunchedBuses() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &st) == 0 && S_ISSOCK(st.st_mode)) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime + "/bus");
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus");
}

} // namespace

int main(int argc, char** argv) {
    SetUpProcessMemory();
    // Before QApplication: the platform plugin may reach for the bus too.
    StayOffAutolaunchedBuses();
    QApplication app(argc, argv);
    QApplication::setApplicationName(kProgramName);
    QApplication::setDesktopFileName("quorvel");
    QApplication::setWindowIcon(QIcon(":/quorvel.svg"));

    const bool oneInstanceAtStart = ReadOneInstanceAtStart();
    if (oneInstanceAtStart && AskRunningInstanceToShow())
        return 0;

    // Each argument after the first starts a copy of its own with that argument as its profile.
    const QStringList args = QCoreApplication::arguments();
    for (int i = 2; i < args.size(); ++i)
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {args[i]},
                                QCoreApplication::applicationDirPath());

    TMainWindow window;
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &window);
        QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
            char c;
            [[maybe_unused]] auto n = read(g_signalPipe[0], &c, 1);
            window.CloseWithoutQuestion();
        });
        struct sigaction sa {};
        sa.sa_handler = OnTerminate;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }
    window.show();
    window.FinishStartup();
    return QApplication::exec();
}
