#pragma once
// Start-up's last step and the orderly shutdown. The subsystems that own a resource provide the
// hook that releases it; the shell only keeps the order.
#include <functional>

class TClient;

class TShell {
public:
    explicit TShell(TClient& client) : m_client(client) {}

    // Connection: QUIT (when sendQuit) with the wait for the server's answer, then disconnect.
    std::function<void(bool sendQuit)> CloseConnection;
    std::function<void()> StopReader;
    std::function<void()> StopPluginWatch;
    std::function<void()> SaveSettings;
    std::function<void()> ReleaseSound;
    std::function<void()> ReleasePlugins;
    // The connect command (run once at the first activation with AutoConnect).
    std::function<void()> Connect;

    // Runs the shutdown; returns false when the user answered No to the exit question.
    // `ask` is false for SIGTERM/SIGINT, which close without the question.
    bool Shutdown(bool ask);
    bool ShutDownDone() const { return m_done; }

    // Called at the end of start-up and whenever the main window is activated.
    void FirstActivation();
    bool FirstActivationPending = false;
    // While the keyring's passwords are still on their way, the first connect waits for them.
    bool PasswordsPending = false;

private:
    TClient& m_client;
    bool m_done = false;
};
