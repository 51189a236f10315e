#include "protocol/idle.h"

#include "app/client.h"
#include "app/host.h"
#include "notify/sound_events.h"
#include "protocol/away.h"
#include "protocol/server_link.h"

std::string TIdle::WindowTitle() const {
    const std::string& active = m_client.ActiveWindowName;
    if (active.empty())
        return kProgramTitle;
    auto& windows = const_cast<TClient&>(m_client).Windows();
    const auto& s = const_cast<TClient&>(m_client).Settings();
    std::string tail = std::string(" - ") + kProgramName + " v" + kProgramVersion + " [" + s.Nickname + "@" +
                       s.ActiveServerEntry() + "]";
    const TChatWindow* tab = windows.Count() > 0 ? &windows.Active() : nullptr;
    if (tab && tab->UserList)
        return active + " (" + std::to_string(tab->UserList->Count()) + ")" + tail;
    return active + tail;
}

void TIdle::IdleStep() {
    IHost& host = m_client.Host();
    auto& st = m_client.State();

    host.SetStatusText(2, " " + m_client.ActiveWindowName);
    if (HoverReset) {
        try {
            HoverReset();
        } catch (...) {
        }
    }
    m_client.Link().Away().IdleAway();
    if (ReleaseOptionsHint)
        ReleaseOptionsHint();
    m_client.Sounds().ProcessSoundEvents();
    host.SetWindowTitle(WindowTitle());

    auto& windows = m_client.Windows();
    int pending = m_client.PendingFocusIndex;
    if (pending > 0 && host.InputLineText().empty()) {
        m_client.PendingFocusIndex = 0;
        if (pending < windows.Count()) {
            windows.SetActive(pending);
            m_client.ActiveWindowName = windows.At(pending).WindowName;
        }
    }

    if (OpacityShownRecently && OpacityShownRecently())
        return;
    if (st.Connecting)
        host.SetStatusText(1, " " + m_client.Text("Hints", 12, "Connecting..."));
    else if (st.Connected)
        host.SetStatusText(1, " " + m_client.Settings().ActiveServerEntry());
    else
        host.SetStatusText(1, " " + m_client.Text("Hints", 13, "Disconnected"));
}
