/*
 * Declares the adapter through which the options code reaches the rest of the client; it holds no
 * state beyond a reference to TClient.
 */
#pragma once
// What the options dialog's OK and Cancel need of the other subsystems, forwarded to TClient.
#include "config/options_needs.h"

class TClient;

class TConfigWiring : public IOptionsNeeds {
public:
    explicit TConfigWiring(TClient& client) : m_client(client) {}

    // True only for an explicit Yes.
    bool AskYesNo(const std::string& caption, const std::string& question) override;
    void SetServerWindowCaption(const std::string& caption) override;
    void SendServerLine(const std::string& line) override;
    void SendUnconvertedLine(const std::string& line) override;
    void ApplyLogPath() override;
    // Takes the switch values from before the change; the new ones are not passed.
    void LogSwitchesChanged(bool wasLogServerWindow, bool wasSeparateLogs) override;
    bool AnyPluginEnabled() override;
    void ScanPluginDirectory() override;
    void DisableAllPlugins() override;
    void SetSoundVolume(int volume) override;
    void ApplyViewColors() override;

private:
    // Not owned: TClient owns this object and so outlives it.
    TClient& m_client;
};
