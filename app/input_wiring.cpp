/*
 * Gives the input code its access to the input line, the server link, windows, plugins and the
 * active and menu nicknames, by forwarding through TClient. It also builds the context that
 * TClient::InputContext hands out, so code using that context and the command processor work
 * through the same wiring and the same settings, state and windows.
 */
#include "app/input_wiring.h"

#include "app/client.h"
#include "app/host.h"
#include "display/output_pipeline.h"
#include "display/window_manager.h"
#include "input/command_processor.h"
#include "plugins/plugins.h"
#include "protocol/server_link.h"

// The context refers back to this object, and the three client members it takes are already
// constructed, as TClient declares them before its wirings.
TInputWiring::TInputWiring(TClient& client)
    : m_client(client), m_context{*this, client.Settings(), client.State(), client.Windows()} {}

std::string TInputWiring::InputLineText() const {
    return m_client.Host().InputLineText();
}

void TInputWiring::SetInputLineText(const std::string& text) {
    m_client.Host().SetInputLineText(text);
}

void TInputWiring::SendLine(IOutputView& view, const std::string& line) {
    m_client.Output().SendLine(view, line);
}

// The link's success result is dropped here, so the caller cannot tell whether the line went out.
void TInputWiring::WriteServerLine(const std::string& line) {
    m_client.Link().WriteLine(line);
}

void TInputWiring::WaitForServer(int timeoutMs) {
    m_client.Link().WaitForServer(timeoutMs);
}

void TInputWiring::Disconnect() {
    m_client.Link().Disconnect();
}

void TInputWiring::OpenPrivateWindow(const std::string& nick) {
    m_client.WindowManager().OpenPrivateWindow(nick);
}

void TInputWiring::RenameServerWindow() {
    m_client.WindowManager().RenameServerWindow();
}

std::string TInputWiring::ActiveWindowName() const {
    return m_client.ActiveWindowName;
}

void TInputWiring::SetActiveWindowName(const std::string& name) {
    m_client.ActiveWindowName = name;
}

std::string TInputWiring::MenuNick() const {
    return m_client.MenuNick;
}

// Leaves the name empty, so a later MenuNick() returns an empty string until it is set again.
void TInputWiring::ClearMenuNick() {
    m_client.MenuNick.clear();
}

void TInputWiring::SwitchPlugin(const std::string& name, bool on) {
    if (on)
        m_client.Plugins().EnablePluginByName(name);
    else
        m_client.Plugins().DisablePluginByName(name);
}

// Comes back into the command processor that holds this wiring, so a command can run another one
// while it is itself still running.
void TInputWiring::RunCommandLine(const std::string& line) {
    m_client.Commands().ExecuteCommandLine(line);
}
