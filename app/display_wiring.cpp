/*
 * Serves the output pipeline and the window manager by forwarding to TClient's shared fields, the
 * host and the other subsystems. The active window name, pending focus index and selection start
 * live in TClient, so a value set here is also what the other wirings read. Two paths do more than
 * forward: the echo of the user's own line runs through the dispatcher under a flag, and a log
 * failure comes back as a notice posted to the event loop.
 */
#include "app/display_wiring.h"

#include "app/client.h"
#include "app/host.h"
#include "display/log_files.h"
#include "display/output_pipeline.h"
#include "display/window_manager.h"
#include "protocol/dispatcher.h"
#include "protocol/server_link.h"

#include <QTimer>

std::string TDisplayWiring::ActiveWindowName() const {
    return m_client.ActiveWindowName;
}

void TDisplayWiring::SetActiveWindowName(const std::string& name) {
    m_client.ActiveWindowName = name;
}

int TDisplayWiring::PendingFocusIndex() const {
    return m_client.PendingFocusIndex;
}

// Writes the same field that TProtocolWiring reads and sets; 0 means no window is waiting for
// focus.
void TDisplayWiring::SetPendingFocusIndex(int index) {
    m_client.PendingFocusIndex = index;
}

qint64 TDisplayWiring::SelectingSince() const {
    return m_client.SelectingSince;
}

void TDisplayWiring::SetSelectingSince(qint64 since) {
    m_client.SelectingSince = since;
}

std::string TDisplayWiring::InputLineText() const {
    return m_client.Host().InputLineText();
}

void TDisplayWiring::FocusInputLine() {
    m_client.Host().FocusInputLine();
}

bool TDisplayWiring::IsForeground() const {
    return m_client.Host().IsForeground();
}

bool TDisplayWiring::WriteServerLine(const std::string& line) {
    return m_client.Link().WriteLine(line);
}

// The handlers see Echoing while they render the user's own line, so a CTCP request the user sends
// is not answered by the client itself; the flag is restored however the dispatch ends.
TShownPair TDisplayWiring::DispatchOwnEcho(const std::string& serverLine) {
    TDispatcher& dispatcher = m_client.Dispatcher();
    // Saves the earlier value instead of assuming false, so nested calls work: the outer call
    // saves false, an inner one saves true and puts true back, and the flag drops to false only
    // when the outer call ends. The destructor also runs when an exception leaves the dispatch.
    struct TRestore {
        TDispatcher& Dispatcher;
        bool Was;
        ~TRestore() { Dispatcher.Echoing = Was; }
    } restore{dispatcher, dispatcher.Echoing};
    dispatcher.Echoing = true;
    TShownPair pair;
    // The pair's window and text go in empty and are returned as the dispatch leaves them.
    dispatcher.DispatchServerLine(serverLine, pair.Window, pair.Text);
    return pair;
}

int TDisplayWiring::CreateChatWindow(const std::string& name) {
    return m_client.WindowManager().CreateChatWindow(name);
}

void TDisplayWiring::RestartActivityTimer() {
    m_client.WindowManager().RestartActivityTimer();
}

bool TDisplayWiring::CanRefocusInput() const {
    return m_client.WindowManager().CanRefocusInput();
}

// Goes through the window manager, whereas FocusInputLine above asks the host directly.
void TDisplayWiring::RefocusInputLine() {
    m_client.WindowManager().FocusInputLine();
}

// Takes the window name and adds the extension itself, so "#chat" is written to "#chat.log".
void TDisplayWiring::WriteLog(const std::string& name, const std::string& line) {
    TLogFiles& logs = m_client.Logs();
    const int slot = logs.OpenLog(name + ".log");
    // A negative slot means there is no open log to write to; the line is skipped, but the failure
    // check below still runs.
    if (slot >= 0)
        logs.WriteLog(slot, line);
    if (auto report = logs.TakeFailureReport())
        ShowServerNotice(*report);
}

// Builds a server-style line, so text "disk full" becomes ":<code>:disk full". The code is read
// from the active colours now, while the server window's name is looked up only when the timer
// fires and so follows a rename in between.
void TDisplayWiring::ShowServerNotice(const std::string& text) {
    // From the event loop: the line being shown now (whose log or window failed) comes first.
    const std::string line = ":" + m_client.Settings().ActiveColors[SlotCode400] + ":" + text;
    TClient* client = &m_client;
    // The window list is the timer's context object: if it is destroyed first, the pending call is
    // dropped and the captured client pointer is not used.
    QTimer::singleShot(0, &m_client.Windows(),
                       [client, line] { client->Output().ShowLine(client->ServerWindowName(), line); });
}

bool TDisplayWiring::InTray() const {
    return m_client.Host().InTray();
}

void TDisplayWiring::ShowPopup(const std::string& title, const std::string& text, const std::string& timeMask,
                               int kind) {
    m_client.Host().ShowPopup(title, text, timeMask, kind);
}

void TDisplayWiring::StartTrayBlinking() {
    m_client.Host().StartTrayBlinking();
}

void TDisplayWiring::SetInputLineText(const std::string& text) {
    m_client.Host().SetInputLineText(text);
}

bool TDisplayWiring::FindDialogShowing() const {
    return m_client.Host().FindDialogShowing();
}

// Asks the host, not TTransfers, which is where TProtocolWiring and TPluginsWiring look.
bool TDisplayWiring::SendWindowExists() const {
    return m_client.Host().SendWindowExists();
}

bool TDisplayWiring::AskYesNo(const std::string& caption, const std::string& text) {
    return m_client.Host().Ask(caption, text, TQuestionKind::YesNo) == TAnswer::Yes;
}

// Expects the full file name: unlike WriteLog, it adds no ".log".
void TDisplayWiring::CloseLog(const std::string& fileName) {
    m_client.Logs().CloseLog(fileName);
}
