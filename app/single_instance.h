#pragma once
// One instance per user: the first start listens on a per-user local socket; a second start
// connects, asks the first to show itself and ends.
#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

QString SingleInstanceSocketName();

// True when a running instance answered the request to show itself.
bool AskRunningInstanceToShow(int timeoutMs = 2000);

class TSingleInstance : public QObject {
    Q_OBJECT
public:
    explicit TSingleInstance(std::function<void()> showRequested, QObject* parent = nullptr);
    ~TSingleInstance() override;
    // Starts listening; false when the name is held by a live instance.
    bool Listen();
    void Close();
    bool Listening() const;

private:
    std::function<void()> m_show;
    QLocalServer* m_server = nullptr;
};
