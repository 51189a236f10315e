#include "app/shell.h"

#include "app/client.h"
#include "app/host.h"
#include "display/log_files.h"
#include "display/window_manager.h"
#include "protocol/server_link.h"
#include "transfer/transfers.h"

namespace {
void Call(const std::function<void()>& f) {
    if (f)
        f();
}
} // namespace

bool TShell::Shutdown(bool ask) {
    if (m_done)
        return true;
    auto& st = m_client.State();
    auto& s = m_client.Settings();
    if (ask && s.ConfirmExit && (st.Connected || st.Connecting)) {
        std::string q =
            m_client.Text("Options", 34,
                          "You are now connected to an IRC server. The connection will be closed. Continue?");
        if (m_client.Host().Ask(kProgramName, q, TQuestionKind::YesNo) != TAnswer::Yes)
            return false;
    }
    m_done = true;

    if (st.Connected && !st.SocksNegotiating) {
        if (CloseConnection)
            CloseConnection(s.AllowQuitMessage);
    } else if (st.Connecting && CloseConnection) {
        CloseConnection(false);
    }
    // A failing reader stop must not keep the settings from being saved.
    try {
        Call(StopReader);
    } catch (...) {
    }
    Call(StopPluginWatch);
    m_client.Transfers().EndAll(); // a waiting transfer window would keep the client running

    // The settings first: nothing after this may keep them from being saved.
    Call(SaveSettings);

    // Every tab but the server window goes, each with its log; no PART is sent.
    m_client.WindowManager().DestroyOtherWindows();

    m_client.Logs().CloseAllLogs();
    Call(ReleaseSound);
    Call(ReleasePlugins);
    return true;
}

void TShell::FirstActivation() {
    if (!FirstActivationPending || PasswordsPending)
        return;
    FirstActivationPending = false;
    if (m_client.Settings().AutoConnect)
        Call(Connect);
}
