/*
 * Declares the adapter through which protocol code reaches the client's windows, server link,
 * sounds, plugins and DCC transfers while knowing just the IProtocolNeeds interface. Calls arrive
 * as virtual calls on that interface, and the one thing the adapter holds to answer them is a
 * reference to the client. Queries are const, while requests that change something are not.
 */
#pragma once
// The protocol subsystem's needs, answered by the client's other subsystems and the main window.
#include "protocol/protocol_needs.h"

// A forward declaration is enough because this header holds just a reference, so including it does
// not pull in the client's own headers.
class TClient;

class TProtocolWiring : public IProtocolNeeds {
public:
    // Stores the reference and calls nothing on it, so the adapter can be built while the client
    // is still being constructed. The client must outlive it.
    explicit TProtocolWiring(TClient& client) : m_client(client) {}

    void ShowLine(const std::string& window, const std::string& text) override;
    void ShowLineAt(const std::string& window, const std::string& text, int64_t msecs) override;
    void SetNetworkName(const std::string& name) override;
    void SetUtf8Only(bool on) override;
    std::string ActiveWindowName() const override;
    void SetActiveWindowName(const std::string& name) override;
    int PendingFocusIndex() const override;
    void SetPendingFocusIndex(int index) override;

    int CreateChatWindow(const std::string& name) override;
    // Takes an index, whereas ShowLine addresses its window by name.
    void DestroyChatWindow(int index) override;
    void DestroyOtherWindows() override;
    void ReleaseUserListData(TUserList& list) override;
    void CloseAllLogs() override;

    bool SendLine(const std::string& line) override;
    void SetKeepAliveOverride(bool on) override;
    void DispatchReceivedLine(const std::string& line) override;
    void RunInputLine(const std::string& line) override;
    void RunCommandLine(const std::string& line) override;

    void RaiseSoundEvent(int event) override;
    bool SoundEventPending(int event) const override;
    void ClearSoundEvent(int event) override;
    void PlaySoundFile(const std::string& file) override;
    void PlayPendingSounds() override;

    void NotifyPlugins(const std::string& text, const std::string& target, const std::string& sender,
                       const std::string& own, const std::string& command,
                       const std::string& prefix) override;
    bool PluginBusy() const override;
    void ReenablePlugins() override;
    void SetPluginQueueActive(bool on) override;

    bool DccSendWindowExists() const override;
    bool DccReceiveWindowExists() const override;
    void SetDccOffer(const std::vector<std::string>& fields) override;
    void SetDccReply(const std::vector<std::string>& fields) override;
    void OfferDccReceive() override;
    void AcceptDccResume(int64_t position) override;
    void ResumeDccReceive(int64_t position) override;

    void ProcessEvents() override;
    bool InTray() const override;
    void RestoreFromTray() override;
    bool AskYesNo(const std::string& caption, const std::string& text) override;
    void SetStatusText(int panel, const std::string& text) override;
    void SetWindowTitle(const std::string& title) override;
    void SetBusyCursor(bool on) override;
    void SetConnectCaption(const std::string& caption) override;
    void RepaintWindow() override;
    // An unsigned 32-bit count of milliseconds can hold about 49.7 days.
    uint32_t IdleMs() const override;
    std::string InputLineText() const override;

private:
    TClient& m_client;
};
