#include "app/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <unistd.h>

namespace {
constexpr char kShowRequest[] = "show\n";
constexpr char kShowAnswer[] = "ok\n";
} // namespace

QString SingleInstanceSocketName() {
    // Per user, and per home directory so that separate test homes do not meet.
    QString home = qEnvironmentVariable("QUORVEL_HOME");
    QString name = QStringLiteral("quorvel-%1").arg(getuid());
    if (!home.isEmpty())
        name += "-" + QString::number(qHash(QDir(home).absolutePath()), 16);
    return name;
}

bool AskRunningInstanceToShow(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(SingleInstanceSocketName());
    if (!socket.waitForConnected(timeoutMs))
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
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(SingleInstanceSocketName())) {
        // A socket file left by a crashed instance: nobody answers on it, so take it over.
        if (AskRunningInstanceToShow(500)) {
            delete m_server;
            m_server = nullptr;
            return false;
        }
        QLocalServer::removeServer(SingleInstanceSocketName());
        if (!m_server->listen(SingleInstanceSocketName())) {
            delete m_server;
            m_server = nullptr;
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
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
