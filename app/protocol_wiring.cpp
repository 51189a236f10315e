/*
 * Connects the dispatcher and the server link, which share one instance of this adapter, to the
 * display, input, sound, plugin and transfer code and to the host. Received lines enter through
 * DispatchReceivedLine, and their effects leave through the other calls as shown text, window
 * changes, sound events or plugin notifications. Outgoing lines return to the link through
 * SendLine. Nothing is stored here: shared values live in TClient or in the subsystem concerned,
 * and for DCC resumes the order of storing and calling matters.
 */
#include "app/protocol_wiring.h"

#include "app/client.h"
#include "app/host.h"
#include "display/log_files.h"
#include "display/output_pipeline.h"
#include "display/window_manager.h"
#include "input/command_processor.h"
#include "notify/sound_events.h"
#include "plugins/plugins.h"
#include "protocol/dispatcher.h"
#include "protocol/server_link.h"
#include "transfer/transfers.h"

void TProtocolWiring::ShowLine(const std::string& window, const std::string& text) {
    m_client.Output().ShowLine(window, text);
}
// Same path as ShowLine, but with a time supplied by the caller.
void TProtocolWiring::ShowLineAt(const std::string& window, const std::string& text, int64_t msecs) {
    m_client.Output().ShowLine(window, text, msecs);
}
// Labels window 0, the server window; when no window exists yet the name is dropped, not kept for
// later.
void TProtocolWiring::SetNetworkName(const std::string& name) {
    if (m_client.Windows().Count() > 0)
        m_client.Windows().SetLabel(0, name);
}
// Sets a field of the output pipeline directly, so it stays in force until the next call changes
// it.
void TProtocolWiring::SetUtf8Only(bool on) {
    m_client.Output().Utf8Only = on;
}
std::string TProtocolWiring::ActiveWindowName() const {
    return m_client.ActiveWindowName;
}
// Changes the same field the display and input wirings use, so it redirects where plain typed text
// goes.
void TProtocolWiring::SetActiveWindowName(const std::string& name) {
    m_client.ActiveWindowName = name;
}
int TProtocolWiring::PendingFocusIndex() const {
    return m_client.PendingFocusIndex;
}
void TProtocolWiring::SetPendingFocusIndex(int index) {
    m_client.PendingFocusIndex = index;
}

int TProtocolWiring::CreateChatWindow(const std::string& name) {
    return m_client.WindowManager().CreateChatWindow(name);
}
void TProtocolWiring::DestroyChatWindow(int index) {
    m_client.WindowManager().DestroyChatWindow(index);
}
void TProtocolWiring::DestroyOtherWindows() {
    m_client.WindowManager().DestroyOtherWindows();
}
void TProtocolWiring::ReleaseUserListData(TUserList& list) {
    m_client.WindowManager().ReleaseUserListData(list);
}
void TProtocolWiring::CloseAllLogs() {
    m_client.Logs().CloseAllLogs();
}

// Hands back the link's own result, so callers can notice a line that was not written.
bool TProtocolWiring::SendLine(const std::string& line) {
    return m_client.Link().WriteLine(line);
}
void TProtocolWiring::SetKeepAliveOverride(bool on) {
    m_client.Link().SetKeepAliveOverride(on);
}
// Leads from the link to the dispatcher, which holds this same wiring; handling one line can
// therefore call back into these methods before it returns.
void TProtocolWiring::DispatchReceivedLine(const std::string& line) {
    m_client.Dispatcher().HandleServerLine(line);
}
// Uses ProcessInputLine, the entry for a line as typed, whereas RunCommandLine below uses
// ExecuteCommandLine, as the input wiring does.
void TProtocolWiring::RunInputLine(const std::string& line) {
    m_client.Commands().ProcessInputLine(line);
}
void TProtocolWiring::RunCommandLine(const std::string& line) {
    m_client.Commands().ExecuteCommandLine(line);
}

// Raising an event is separate from playing it: SoundEventPending and ClearSoundEvent work on
// raised events, and PlayPendingSounds has them processed.
void TProtocolWiring::RaiseSoundEvent(int event) {
    m_client.Sounds().RaiseSoundEvent(event);
}
bool TProtocolWiring::SoundEventPending(int event) const {
    return m_client.Sounds().Pending(event);
}
void TProtocolWiring::ClearSoundEvent(int event) {
    m_client.Sounds().ClearSoundEvent(event);
}
void TProtocolWiring::PlaySoundFile(const std::string& file) {
    m_client.Sounds().PlaySoundFile(file);
}
void TProtocolWiring::PlayPendingSounds() {
    m_client.Sounds().ProcessSoundEvents();
}

void TProtocolWiring::NotifyPlugins(const std::string& text, const std::string& target,
                                    const std::string& sender, const std::string& own,
                                    const std::string& command, const std::string& prefix) {
    m_client.Plugins().NotifyPlugins(text, target, sender, own, command, prefix);
}
// Lets the protocol code ask about plugin activity without holding a reference to TPlugins.
bool TProtocolWiring::PluginBusy() const {
    return m_client.Plugins().Busy();
}
void TProtocolWiring::ReenablePlugins() {
    m_client.Plugins().ReenablePlugins();
}
void TProtocolWiring::SetPluginQueueActive(bool on) {
    m_client.Plugins().SetQueueTimerActive(on);
}

bool TProtocolWiring::DccSendWindowExists() const {
    return m_client.Transfers().SendWindowExists();
}
bool TProtocolWiring::DccReceiveWindowExists() const {
    return m_client.Transfers().ReceiveWindowExists();
}
// Only copies the fields into TTransfers and opens nothing. OfferDccReceive passes no data, so the
// offer has to be stored before that call.
void TProtocolWiring::SetDccOffer(const std::vector<std::string>& fields) {
    m_client.Transfers().DccOffer = fields;
}
void TProtocolWiring::SetDccReply(const std::vector<std::string>& fields) {
    m_client.Transfers().DccReply = fields;
}
void TProtocolWiring::OfferDccReceive() {
    m_client.Transfers().OpenReceiveWindow();
}
// The position is stored first because AcceptResume takes no argument; in the other order it would
// run with the previous value. A call with 4096 sets DccResumePosition to 4096 and then accepts.
void TProtocolWiring::AcceptDccResume(int64_t position) {
    m_client.Transfers().DccResumePosition = position;
    m_client.Transfers().AcceptResume();
}
// The receiving counterpart: it fills DccAcceptPosition, a different field from the one above,
// again before the call that takes no argument.
void TProtocolWiring::ResumeDccReceive(int64_t position) {
    m_client.Transfers().DccAcceptPosition = position;
    m_client.Transfers().ResumeReceive();
}

// Pending interface events run inside this call, so user actions may have changed windows or the
// connection by the time it returns; look up indexes and views again afterwards.
void TProtocolWiring::ProcessEvents() {
    m_client.Host().ProcessEvents();
}
bool TProtocolWiring::InTray() const {
    return m_client.Host().InTray();
}
void TProtocolWiring::RestoreFromTray() {
    m_client.Host().RestoreFromTray();
}
// Anything but Yes counts as a refusal, including the No that a host gives by default.
bool TProtocolWiring::AskYesNo(const std::string& caption, const std::string& text) {
    return m_client.Host().Ask(caption, text, TQuestionKind::YesNo) == TAnswer::Yes;
}
// The panel number, 0 to 4, is passed on as it is.
void TProtocolWiring::SetStatusText(int panel, const std::string& text) {
    m_client.Host().SetStatusText(panel, text);
}
void TProtocolWiring::SetWindowTitle(const std::string& title) {
    m_client.Host().SetWindowTitle(title);
}
void TProtocolWiring::SetBusyCursor(bool on) {
    m_client.Host().SetBusyCursor(on);
}
void TProtocolWiring::SetConnectCaption(const std::string& caption) {
    m_client.Host().SetConnectCaption(caption);
}
void TProtocolWiring::RepaintWindow() {
    m_client.Host().RepaintWindow();
}
// 0 can mean either input just now or an unknown idle time, so it is no proof that the user is
// active.
uint32_t TProtocolWiring::IdleMs() const {
    return m_client.Host().IdleMs();
}
std::string TProtocolWiring::InputLineText() const {
    return m_client.Host().InputLineText();
}
