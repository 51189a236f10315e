/*
 * Runs a small local-socket server and a matching client, each in a forked child so that it can
 * take on another uid while the test process keeps its own. The constructor binds the path, forks,
 * and waits on a pipe until the child is listening; the child then serves connections until the
 * destructor kills it. AskAs reports through its child's exit code instead.
 */
#include "shell/fake_listener.h"

#include <QCoreApplication>
#include <QFile>
#include <cstring>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

bool Address(const QString& path, sockaddr_un& addr) {
    const QByteArray p = QFile::encodeName(path);
    // A path that exactly fills sun_path is refused too, because the last byte must stay zero as
    // terminator.
    if (p.size() >= static_cast<int>(sizeof addr.sun_path))
        return false;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, p.constData(), static_cast<size_t>(p.size()));
    return true;
}

void DropTo(uid_t uid) {
    // The group goes first: once the uid is dropped, the process may no longer change its group.
    if (uid != getuid() && (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(uid, uid, uid) != 0))
        _exit(3);
}

} // namespace

uid_t OtherUidOrOwn() {
    return getuid() == 0 ? kNobody : getuid();
}

TFakeListener::TFakeListener(const QString& path, uid_t uid) : m_path(path) {
    sockaddr_un addr{};
    if (!Address(path, addr))
        return;
    unlink(addr.sun_path);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    int ready[2];
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || pipe(ready) != 0)
        return;
    // Connecting needs write permission on the socket file, which the umask may have removed for
    // other users.
    chmod(addr.sun_path, 0777);
    m_child = fork();
    if (m_child == 0) {
        close(ready[0]);
        DropTo(uid);
        if (listen(fd, 8) != 0)
            _exit(4);
        char c = 1;
        [[maybe_unused]] auto w = write(ready[1], &c, 1);
        close(ready[1]);
        for (;;) {
            int conn = accept(fd, nullptr, nullptr);
            if (conn < 0)
                continue;
            char buf[64];
            [[maybe_unused]] auto r = read(conn, buf, sizeof buf);
            [[maybe_unused]] auto a = write(conn, "ok\n", 3);
            close(conn);
        }
    }
    close(fd);
    // With the parent's write end closed, a child that dies before listening makes the read below
    // return 0 instead of blocking forever.
    close(ready[1]);
    char c = 0;
    if (m_child < 0 || read(ready[0], &c, 1) != 1)
        m_child = -1;
    close(ready[0]);
}

TFakeListener::~TFakeListener() {
    if (m_child > 0) {
        kill(m_child, SIGKILL);
        waitpid(m_child, nullptr, 0);
    }
    QFile::remove(m_path);
}

int AskAs(const QString& path, uid_t uid) {
    sockaddr_un addr{};
    if (!Address(path, addr))
        return -1;
    pid_t child = fork();
    if (child == 0) {
        DropTo(uid);
        alarm(30); // a hung peer ends the child rather than the test run
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
            _exit(2);
        [[maybe_unused]] auto w = write(fd, "show\n", 5);
        char buf[16] = {};
        ssize_t n = read(fd, buf, sizeof buf - 1);
        _exit(n >= 2 && buf[0] == 'o' && buf[1] == 'k' ? 1 : 0);
    }
    if (child < 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!WIFEXITED(status))
        return -1;
    const int code = WEXITSTATUS(status);
    // Codes 2 and 3, for a failed connect or uid change, both become -1.
    return code == 1 ? 1 : code == 0 ? 0 : -1;
}
