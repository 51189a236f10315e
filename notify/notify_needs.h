#pragma once
// What the notification classes need of the rest of the program. app/notify_wiring.h implements
// these; every call has an inert default so a test double overrides only what it watches.
#include <string>

// The sound events ask whether "window flashing" is due.
class ISoundNeeds {
public:
    virtual ~ISoundNeeds() = default;
    // True when the taskbar flash started (the main window is not in front and not in the tray);
    // the event's sound then plays.
    virtual bool WindowFlashing() { return false; }
};

// The window modes close the popups and ask about the main window.
class IWindowModesNeeds {
public:
    virtual ~IWindowModesNeeds() = default;
    virtual void CloseAllPopups() {}
    // The main window is the desktop's foreground window.
    virtual bool MainWindowInFront() { return false; }
    // Status bar panel 0..4.
    virtual void ShowStatusText(int panel, const std::string& text) {}
};
