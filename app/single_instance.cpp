#include "app/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kShowRequest[] = "show\n";
constexpr char kShowAnswer[] = "ok\n";

// A real directory (not a link) owned by this user that nobody else may enter or list.
bool IsPrivateDirectory(const QByteArray& path) {
    struct stat st {};
    if (path.isEmpty() || lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

} // namespace

QString SingleInstanceDirectory() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (IsPrivateDirectory(runtime))
        return QString::fromLocal8Bit(runtime);
    // Without a runtime directory: one of our own under the temp folder. When someone else already
    // holds that name, there is no safe place, and the client runs without the check.
    const QByteArray own =
        QFile::encodeName(QDir::temp().filePath(QStringLiteral("quorvel-runtime-%1").arg(getuid())));
    if (mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!IsPrivateDirectory(own))
        return {};
    return QString::fromLocal8Bit(own);
}

QString SingleInstanceSocketName() {
    const QString dir = SingleInstanceDirectory();
    if (dir.isEmpty())
        return {};
    // Per home directory as well, so that separate test homes do not meet.
    QString name = QStringLiteral("quorvel");
    const QString home = qEnvironmentVariable("QUORVEL_HOME");
    if (!home.isEmpty())
        name += "-" + QString::number(qHash(QDir(home).absolutePath()), 16);
    return dir + "/" + name;
}

long long PeerUid(int socketDescriptor) {
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (socketDescriptor < 0 || getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
        len != sizeof cred)
        return -1;
    return cred.uid;
}

bool AskRunningInstanceToShow(int timeoutMs) {
    const QString name = SingleInstanceSocketName();
    if (name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Only an instance of this user may make this start end.
    if (PeerUid(static_cast<int>(socket.socketDescriptor())) != static_cast<long long>(getuid()))
        return false;
    socket.write(kShowRequest);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    if (!socket.waitForReadyRead(timeoutMs))
        return false;
    return socket.readAll().startsWith("ok");
}

TSingleInstance::TSingleInstance(std::function<void()> showRequested, QObject* parent)
    : QObject(parent), m_show(std::move(showRequested)) {}

TSingleInstance::~TSingleInstance() {
    Close();
}

bool TSingleInstance::Listen() {
    if (m_server)
        return true;
    const QString name = SingleInstanceSocketName();
    if (name.isEmpty())
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(name)) {
        // A socket file left by a crashed instance: nobody answers on it, so take it over.
        if (AskRunningInstanceToShow(500)) {
            delete m_server;
            m_server = nullptr;
            return false;
        }
        QLocalServer::removeServer(name);
        if (!m_server->listen(name)) {
            delete m_server;
            m_server = nullptr;
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            if (PeerUid(static_cast<int>(s->socketDescriptor())) != static_cast<long long>(getuid())) {
                // Another user's process: no answer, no action.
                s->abort();
                s->deleteLater();
                continue;
            }
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                // Only the one request is understood; anything else is ignored.
                if (s->readAll().startsWith("show")) {
                    s->write(kShowAnswer);
                    s->flush();
                    if (m_show)
                        m_show();
                }
            });
        }
    });
    return true;
}

void TSingleInstance::Close() {
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
}

bool TSingleInstance::Listening() const {
    return m_server && m_server->isListening();
}
