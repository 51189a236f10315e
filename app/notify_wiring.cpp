/*
 * Answers the sound and window-mode code from the window modes, the popup manager and the host, so
 * that TSoundEvents can ask about flashing without knowing TWindowModes.
 */
#include "app/notify_wiring.h"

#include "app/client.h"
#include "app/host.h"
#include "notify/popup_manager.h"
#include "notify/window_modes.h"

bool TNotifyWiring::WindowFlashing() {
    return m_client.WindowModes().WindowFlashing();
}

void TNotifyWiring::CloseAllPopups() {
    m_client.Popups().CloseAllPopups();
}

bool TNotifyWiring::MainWindowInFront() {
    return m_client.Host().IsForeground();
}

void TNotifyWiring::ShowStatusText(int panel, const std::string& text) {
    m_client.Host().SetStatusText(panel, text);
}
