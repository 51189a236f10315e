/*
 * Declares one adapter that implements both display interfaces, so the output pipeline and the
 * window manager share a single object. It keeps no copies of window state; getters and setters
 * work on TClient's fields.
 */
#pragma once
// The display's needs, met by the other subsystems and the main window through TClient.
#include "display/display_needs.h"

class TClient;

// TClient creates this before the pipeline and the window manager, which receive references to it,
// so it must live longer than both.
class TDisplayWiring : public IOutputNeeds, public IWindowNeeds {
public:
    explicit TDisplayWiring(TClient& client) : m_client(client) {}

    // Window state.
    std::string ActiveWindowName() const override;
    void SetActiveWindowName(const std::string& name) override;
    int PendingFocusIndex() const override;
    void SetPendingFocusIndex(int index) override;
    qint64 SelectingSince() const override;
    // Takes -1 to say that no selection is under way.
    void SetSelectingSince(qint64 since) override;
    std::string InputLineText() const override;
    void FocusInputLine() override;
    bool IsForeground() const override;
    bool WriteServerLine(const std::string& line) override;

    // Output pipeline.
    TShownPair DispatchOwnEcho(const std::string& serverLine) override;
    // Returns the window manager's result unchanged.
    int CreateChatWindow(const std::string& name) override;
    void RestartActivityTimer() override;
    bool CanRefocusInput() const override;
    void RefocusInputLine() override;
    // Can lead to a server notice when the log reports a failure.
    void WriteLog(const std::string& name, const std::string& line) override;
    bool InTray() const override;
    void ShowPopup(const std::string& title, const std::string& text, const std::string& timeMask,
                   int kind) override;
    void StartTrayBlinking() override;

    // Window manager.
    void SetInputLineText(const std::string& text) override;
    bool FindDialogShowing() const override;
    bool SendWindowExists() const override;
    bool AskYesNo(const std::string& caption, const std::string& text) override;
    void CloseLog(const std::string& fileName) override;
    // Returns before the text is shown, because the line is posted to the event loop.
    void ShowServerNotice(const std::string& text) override;

private:
    // Bound while TClient is still being constructed, so the constructor only stores it.
    TClient& m_client;
};
