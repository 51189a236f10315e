#pragma once
// A listener on a local socket path in a child process that answers "ok" to whatever it reads, as
// a hostile local user would. When running as root it can listen as another uid: the socket is
// bound as root (so it may sit in root's private directory) and listened on after dropping to
// that uid, which is the uid SO_PEERCRED reports to a connecting client.
#include <QString>
#include <sys/types.h>

// nobody when running as root, else this user.
uid_t OtherUidOrOwn();

class TFakeListener {
public:
    TFakeListener(const QString& path, uid_t uid);
    ~TFakeListener();
    bool Started() const { return m_child > 0; }

private:
    pid_t m_child = -1;
    QString m_path;
};

// Connects to path as uid in a child process, sends "show" and reads the answer: 1 when the
// answer was "ok", 0 when the other side closed without answering, -1 on a failure to connect.
// Runs the caller's event loop while it waits, so a listener in this process can act.
int AskAs(const QString& path, uid_t uid);
