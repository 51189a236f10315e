#pragma once
// The notification classes' needs, answered from the client's other subsystems and its host.
#include "notify/notify_needs.h"

class TClient;

class TNotifyWiring : public ISoundNeeds, public IWindowModesNeeds {
public:
    explicit TNotifyWiring(TClient& client) : m_client(client) {}

    bool WindowFlashing() override;
    void CloseAllPopups() override;
    bool MainWindowInFront() override;
    void ShowStatusText(int panel, const std::string& text) override;

private:
    TClient& m_client;
};
