#pragma once
#include <string>
#include <deque>
#include <vector>

class TClient;

struct TPluginEvent {
    std::string Text, Target, Sender, OwnNick, Command, Prefix;
};

// Plugin host. Until plugins are loaded, events are kept in RecentEvents (bounded) so callers can
// be tested at the boundary.
class TPlugins {
public:
    explicit TPlugins(TClient& client) : m_client(client) {}
    // The caller cuts the message text to its first 255 characters.
    void NotifyPlugins(const std::string& text, const std::string& target, const std::string& sender,
                       const std::string& ownNick, const std::string& command, const std::string& prefix);
    bool Busy() const { return m_busy; }
    // Re-enable the plugins of LastPlugins (the welcome reply does this).
    void ReenablePlugins() { ++m_reenableCalls; }
    // The 100 ms queue timer runs while connected (the connection starts and stops it).
    void SetQueueTimerActive(bool on) { m_queueTimerActive = on; }

    std::deque<TPluginEvent> RecentEvents;

    // Used by the options dialog; placeholders until the plugin host lands.
    bool AnyPluginEnabled() const { return PluginsEnabled > 0; }
    void DisableAllPlugins() { PluginsEnabled = 0; ++DisableAllCalls; }
    void ScanPluginDirectory() { ++ScanCalls; }
    int PluginsEnabled = 0;
    int DisableAllCalls = 0;
    int ScanCalls = 0;
    int ReenableCalls() const { return m_reenableCalls; }

private:
    TClient& m_client;
    bool m_busy = false;
    int m_reenableCalls = 0;
    bool m_queueTimerActive = false;
};
