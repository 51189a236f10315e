#pragma once
// A client over FakeHost whose link talks to real sockets (no test sink), with helpers to run
// the event loop until something has happened.
#include "app/client.h"
#include "display/memory_output_view.h"
#include "protocol/server_link.h"
#include "support/fake_host.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <netdb.h>
#include <netinet/in.h>
#include <string>
#include <thread>

// Runs the event loop until pred() holds or timeoutMs has passed.
inline bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Whether this machine's own resolver answers for "localhost" with 127.0.0.1. A fresh root without
// /etc/hosts does not: tests connect to 127.0.0.1 and check the name only where it resolves.
inline bool LocalhostResolves() {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo("localhost", nullptr, &hints, &found) != 0 || !found)
        return false;
    const bool loopback =
        found->ai_family == AF_INET &&
        reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr == htonl(INADDR_LOOPBACK);
    freeaddrinfo(found);
    return loopback;
}

// Runs the event loop for ms milliseconds.
inline void Pump(int ms) {
    WaitFor([] { return false; }, ms);
}

class NetClient {
public:
    NetClient() : client(host) {
        client.CreateServerWindow();
        client.Settings().Nickname = "ann";
        client.Settings().Email = "ann@example.org";
        client.Settings().RealName = "Ann Tester";
    }
    ~NetClient() {
        if (client.State().Connected)
            client.Link().Disconnect();
    }

    // Points the active server entry at host:port (the server window takes the host as caption).
    void SetServer(const std::string& entry) {
        client.Settings().Servers = {entry};
        client.Settings().ServerCount = 1;
        client.Settings().ActiveServer = 0;
        client.Windows().SetCaption(0, client.ServerWindowName());
    }
    MemoryOutputView& ServerView() {
        return *static_cast<MemoryOutputView*>(client.Windows().At(0).OutputView.get());
    }
    std::string ServerText() { return ServerView().Text(); }
    bool Shows(const std::string& part) { return ServerText().find(part) != std::string::npos; }
    int Count(const std::string& part) {
        std::string t = ServerText();
        int n = 0;
        for (size_t p = t.find(part); p != std::string::npos; p = t.find(part, p + part.size()))
            ++n;
        return n;
    }
    bool WaitShows(const std::string& part, int timeoutMs = 5000) {
        return WaitFor([&] { return Shows(part); }, timeoutMs);
    }

    FakeHost host;
    TClient client;
};

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = getenv(name)) {
            m_had = true;
            m_old = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};
