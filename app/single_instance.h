#pragma once
// One instance per user: the first start listens on a per-user local socket; a second start
// connects, asks the first to show itself and ends. The socket lives in a directory only the user
// can enter ($XDG_RUNTIME_DIR, else a 0700 directory of the user's own under the temp folder), and
// each side checks the other's uid, so another local user can neither answer for the instance nor
// make it show itself.
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

// The directory for the socket, or empty when neither candidate is a directory owned by this user
// with no access for others (then there is no single-instance check at all).
QString SingleInstanceDirectory();
// The socket's full path; empty when there is no usable directory.
QString SingleInstanceSocketName();
// The uid of the process at the other end of a connected local socket, or -1.
long long PeerUid(int socketDescriptor);

// True when a running instance of this user answered the request to show itself.
bool AskRunningInstanceToShow(int timeoutMs = 2000);

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit TSingleInstance(std::function<void()> showRequested, QObject* parent = nullptr);
    ~TSingleInstance() override;
    // Starts listening; false when the name is held by a live instance or there is no usable
    // directory.
    bool Listen();
    void Close();
    bool Listening() const;

private:
    std::function<void()> m_show;
    QLocalServer* m_server = nullptr;
};
