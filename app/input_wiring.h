#pragma once
// The input subsystem's needs, answered by the client's other subsystems and the main window.
#include "input/input_needs.h"

class TClient;

class TInputWiring : public IInputNeeds {
public:
    explicit TInputWiring(TClient& client);

    // The context the menu items and the quick-entry window work on.
    const TInputContext& Context() const { return m_context; }

    std::string InputLineText() const override;
    void SetInputLineText(const std::string& text) override;
    void SendLine(IOutputView& view, const std::string& line) override;
    void WriteServerLine(const std::string& line) override;
    void WaitForServer(int timeoutMs) override;
    void Disconnect() override;
    void OpenPrivateWindow(const std::string& nick) override;
    void RenameServerWindow() override;
    std::string ActiveWindowName() const override;
    void SetActiveWindowName(const std::string& name) override;
    std::string MenuNick() const override;
    void ClearMenuNick() override;
    void SwitchPlugin(const std::string& name, bool on) override;
    void RunCommandLine(const std::string& line) override;

private:
    TClient& m_client;
    TInputContext m_context;
};
