#pragma once
// What the protocol subsystem (dispatcher, handlers, server link, away, idle step) needs of the rest
// of the client and of the main window. app/ implements it; a test double overrides only what it
// watches, every other call does nothing.
#include <cstdint>
#include <string>
#include <vector>

class TUserList;

class IProtocolNeeds {
public:
    virtual ~IProtocolNeeds() = default;

    // --- display ---
    // Hands one (window, text) pair to the output pipeline.
    virtual void ShowLine(const std::string& window, const std::string& text) {}
    // The same with the time the server gave the line (milliseconds since the epoch): shown and
    // logged with that timestamp.
    virtual void ShowLineAt(const std::string& window, const std::string& text, int64_t msecs) {
        ShowLine(window, text);
    }
    // The network's name from the server's 005 (empty: none); the server tab shows it.
    virtual void SetNetworkName(const std::string& name) {}
    // The server takes UTF-8 only: lines go out in UTF-8 whatever the Encoding setting says.
    virtual void SetUtf8Only(bool on) {}
    // The conversation the user looks at (a tab caption), empty when none.
    virtual std::string ActiveWindowName() const { return {}; }
    virtual void SetActiveWindowName(const std::string& name) {}
    // A private window to focus once the input line is empty; 0 when none.
    virtual int PendingFocusIndex() const { return 0; }
    virtual void SetPendingFocusIndex(int index) {}

    // --- window manager ---
    // The index of the new tab, or -1.
    virtual int CreateChatWindow(const std::string& name) { return -1; }
    virtual void DestroyChatWindow(int index) {}
    virtual void DestroyOtherWindows() {}
    virtual void ReleaseUserListData(TUserList& list) {}

    // --- logs ---
    virtual void CloseAllLogs() {}

    // --- the server line writer ---
    // Writes one protocol line to the server; false when there is no connection.
    virtual bool SendLine(const std::string& line) { return false; }
    // Keeps the keep-alive ping at 30 s while a question holds the reader.
    virtual void SetKeepAliveOverride(bool on) {}
    // Hands a received line to the dispatcher.
    virtual void DispatchReceivedLine(const std::string& line) {}

    // --- command lines (these may come back through the dispatcher as echoes) ---
    // As if typed in the input line.
    virtual void RunInputLine(const std::string& line) {}
    // A command line run on the user's behalf.
    virtual void RunCommandLine(const std::string& line) {}

    // --- sounds ---
    virtual void RaiseSoundEvent(int event) {}
    virtual bool SoundEventPending(int event) const { return false; }
    virtual void ClearSoundEvent(int event) {}
    virtual void PlaySoundFile(const std::string& file) {}
    virtual void PlayPendingSounds() {}

    // --- plugins ---
    virtual void NotifyPlugins(const std::string& text, const std::string& target, const std::string& sender,
                               const std::string& own, const std::string& command,
                               const std::string& prefix) {}
    virtual bool PluginBusy() const { return false; }
    virtual void ReenablePlugins() {}
    virtual void SetPluginQueueActive(bool on) {}

    // --- DCC transfers ---
    virtual bool DccSendWindowExists() const { return false; }
    virtual bool DccReceiveWindowExists() const { return false; }
    // The fields of the last offer / the last resume or accept reply, the sender's nick appended.
    virtual void SetDccOffer(const std::vector<std::string>& fields) {}
    virtual void SetDccReply(const std::vector<std::string>& fields) {}
    // The offer is taken: the receive window opens.
    virtual void OfferDccReceive() {}
    virtual void AcceptDccResume(int64_t position) {}
    virtual void ResumeDccReceive(int64_t position) {}

    // --- main window and desktop ---
    virtual void ProcessEvents() {}
    virtual bool InTray() const { return false; }
    virtual void RestoreFromTray() {}
    // A modal yes/no question; true for yes.
    virtual bool AskYesNo(const std::string& caption, const std::string& text) { return false; }
    virtual void SetStatusText(int panel, const std::string& text) {}
    virtual void SetWindowTitle(const std::string& title) {}
    virtual void SetBusyCursor(bool on) {}
    virtual void SetConnectCaption(const std::string& caption) {}
    virtual void RepaintWindow() {}
    // Milliseconds since the user's last input on the desktop; 0 when unknown.
    virtual uint32_t IdleMs() const { return 0; }
    virtual std::string InputLineText() const { return {}; }
};
