/*
 * Composes the title from the active window and the connection, and runs one idle pass in a fixed
 * order. Title and panel 2 are compared with the texts last written, whereas panel 1 is written
 * anew on each pass that reaches the end.
 */
#include "protocol/idle.h"

#include "protocol/away.h"

std::string TIdle::WindowTitle() const {
    const std::string active = m_env.ActiveWindowName();
    if (active.empty())
        return kProgramTitle;
    auto& windows = m_env.Windows();
    const auto& s = m_env.Settings();
    std::string tail = std::string(" - ") + kProgramName + " v" + kProgramVersion + " [" + s.Nickname + "@" +
                       s.ActiveServerEntry() +
                       (m_env.State().Network.empty() ? std::string() : ", " + m_env.State().Network) + "]";
    // Active() is asked for only when there is a window; the member count appears only for one
    // with a user list, as in "#c (12) - ...".
    const TChatWindow* tab = windows.Count() > 0 ? &windows.Active() : nullptr;
    if (tab && tab->UserList)
        return active + " (" + std::to_string(tab->UserList->Count()) + ")" + tail;
    return active + tail;
}

void TIdle::IdleStep() {
    IProtocolNeeds& host = m_env.Needs();
    auto& st = m_env.State();

    // Only the step writes the title and panel 2: unchanged texts are not handed on again.
    if (std::string panel2 = " " + m_env.ActiveWindowName(); panel2 != m_shownPanel2) {
        host.SetStatusText(2, panel2);
        m_shownPanel2 = std::move(panel2);
    }
    if (HoverReset) {
        // An exception from this callback is swallowed so that the rest of the pass still runs.
        try {
            HoverReset();
        } catch (...) {
        }
    }
    m_away.IdleAway();
    if (ReleaseOptionsHint)
        ReleaseOptionsHint();
    host.PlayPendingSounds();
    if (std::string title = WindowTitle(); title != m_shownTitle) {
        host.SetWindowTitle(title);
        m_shownTitle = std::move(title);
    }

    auto& windows = m_env.Windows();
    int pending = host.PendingFocusIndex();
    // The request stays pending while the input line holds text. As the title and panel 2 were
    // handled above, they follow the new window on the next pass.
    if (pending > 0 && host.InputLineText().empty()) {
        // Cleared before the range check, so a request for a window that has since gone is dropped
        // instead of being tried again.
        host.SetPendingFocusIndex(0);
        if (pending < windows.Count()) {
            windows.SetActive(pending);
            m_env.SetActiveWindowName(windows.At(pending).WindowName);
        }
    }

    // Leaves panel 1 to the opacity value; this return must stay behind all other work of the
    // pass.
    if (OpacityShownRecently && OpacityShownRecently())
        return;
    if (st.Connecting)
        host.SetStatusText(1, " " + m_env.Text("Hints", 12, "Connecting..."));
    else if (st.Connected)
        host.SetStatusText(1, " " + m_env.Settings().ActiveServerEntry());
    else
        host.SetStatusText(1, " " + m_env.Text("Hints", 13, "Disconnected"));
}
