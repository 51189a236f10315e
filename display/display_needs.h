#pragma once
// What the display logic needs of the other subsystems and of the main window. app/ implements
// these; every method has an inert default so a test double overrides only what it watches.
#include <QtGlobal>
#include <string>

// The (window, text) pair the server-line handlers made of a line.
struct TShownPair {
    std::string Window;
    std::string Text;
};

// The window state the main window and several subsystems share with the display.
class IWindowStateNeeds {
public:
    virtual ~IWindowStateNeeds() = default;

    // The window the user's lines go to (the active tab's name, or what a Ctrl+click chose).
    virtual std::string ActiveWindowName() const { return {}; }
    virtual void SetActiveWindowName(const std::string& name) {}
    // The tab that gets the focus once the input line is empty; 0 for none.
    virtual int PendingFocusIndex() const { return 0; }
    virtual void SetPendingFocusIndex(int index) {}
    // When the user began selecting text in a view (MonotonicMs), -1 when not selecting.
    virtual qint64 SelectingSince() const { return -1; }
    virtual void SetSelectingSince(qint64 since) {}

    // The input line's text, and the desktop's focus rules.
    virtual std::string InputLineText() const { return {}; }
    virtual void FocusInputLine() {}
    virtual bool IsForeground() const { return false; }

    // Writes one protocol line to the server; false when nothing was written (no connection).
    virtual bool WriteServerLine(const std::string& line) { return false; }
};

// What the output pipeline needs.
class IOutputNeeds : public IWindowStateNeeds {
public:
    // The user's own PRIVMSG or NOTICE, in the form the server would send it (with the user's
    // prefix), run through the server-line handlers as an echo: the handlers that answer or notify
    // on a received line stay silent. Returns the pair they made of it.
    virtual TShownPair DispatchOwnEcho(const std::string& serverLine) { return {}; }

    // Window-manager operations on a line's way into a tab.
    virtual int CreateChatWindow(const std::string& name) { return -1; }
    virtual void RestartActivityTimer() {}
    // The input line may take the focus back (no selection, no find or send dialog in the way).
    virtual bool CanRefocusInput() const { return false; }
    // Gives the input line the focus when the settings and the desktop allow it.
    virtual void RefocusInputLine() {}

    // Appends a line (CR LF included) to the log of that name (".log" not included).
    virtual void WriteLog(const std::string& name, const std::string& line) {}

    // The desktop: tray state, popups and tray blinking.
    virtual bool InTray() const { return false; }
    virtual void ShowPopup(const std::string& title, const std::string& text, const std::string& timeMask,
                           int kind) {}
    virtual void StartTrayBlinking() {}
};

// What the window manager needs.
class IWindowNeeds : public IWindowStateNeeds {
public:
    virtual void SetInputLineText(const std::string& text) {}
    virtual bool FindDialogShowing() const { return false; }
    virtual bool SendWindowExists() const { return false; }
    // A modal Yes/No question to the user; true only for Yes.
    virtual bool AskYesNo(const std::string& caption, const std::string& text) { return false; }
    // Closes the log of that file name (".log" included), when it is open.
    virtual void CloseLog(const std::string& fileName) {}
    // A line for the server window, shown after the line being shown now.
    virtual void ShowServerNotice(const std::string& text) {}
};
