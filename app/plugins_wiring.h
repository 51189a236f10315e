#pragma once
// The plugin host's needs, answered from the client's output pipeline and transfers.
#include "plugins/plugins_needs.h"

class TClient;

class TPluginsWiring : public IPluginsNeeds {
public:
    explicit TPluginsWiring(TClient& client) : m_client(client) {}

    void ShowLine(const std::string& window, const std::string& text) override;
    void SendLine(IOutputView& view, const std::string& line) override;
    bool DccWindowOpen() override;

private:
    TClient& m_client;
};
