#pragma once
// The main window's modes: hiding in the tray and coming back, tray blinking, taskbar flashing,
// "Always On Top" and the opacity steps. The widget layer supplies the platform operations as
// hooks; the rules and the state live here.
#include "config/settings.h"
#include "notify/notify_needs.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <string>

// Opacity steps: up by 2 to at most 255, down by 2 to at least 1.
int IncreasedOpacity(int value);
int DecreasedOpacity(int value);
// Status bar text for an opacity value: " 50%" for 128.
std::string OpacityPercentText(int value);
// A window restored from maximised comes back 50 pixels narrower and lower, not below 411 x 186.
QSize RestoredWindowSize(QSize before);

struct TWindowHooks {
    std::function<bool()> AddTrayIcon;              // false when there is no tray
    std::function<void(bool blank)> UpdateTrayIcon; // program icon, or the empty one
    std::function<void()> DeleteTrayIcon;
    std::function<void()> HideTaskbarWindow;
    std::function<void()> ShowTaskbarWindow; // shown again and restored
    std::function<void()> ShowMinimized;     // back on the taskbar, minimised
    std::function<void()> Minimize;
    std::function<void()> BringToFront;
    std::function<void()> FlashTaskbar;
    std::function<void(bool on)> SetOnTop;
    std::function<void(int value, bool on)> SetTransparency;
    std::function<bool()> AboutBoxOpen;
};

class TWindowModes : public QObject {
    Q_OBJECT
public:
    TWindowModes(IWindowModesNeeds& needs, TSettings& settings);

    TWindowHooks Hooks;

    bool InTray() const { return m_inTray; }
    bool HiddenInTray() const { return m_hiddenInTray; }
    bool CloseToTrayRequest() const { return m_closeToTrayRequest; }
    bool BlinkPhase() const { return m_blinkPhase; }
    int FlashCount() const { return m_flashCount; }
    bool Blinking() const { return m_blinkTimer.isActive(); }
    bool Flashing() const { return m_flashTimer.isActive(); }
    bool TransparencyOn() const { return m_transparent; }

    // Tests shorten the timers.
    void SetTimerIntervals(int blinkMs, int flashMs);

    // --- tray ---
    // The application was minimised.
    void MinimizeToTray();
    // The close button; true when it minimised instead of closing (XMinimize).
    bool CloseButton();
    // A minimise that may go to the tray with XMinimize (the close button, Esc in the input line).
    void MinimizeForCloseRequest();
    void RestoreFromTray();
    void TrayLeftClick();
    // The tray menu's "Open Quorvel", "About..." and "Exit" are enabled.
    bool TrayMenuEnabled() const;
    // The main window became active.
    void Activated();
    // A left click on a popup.
    void PopupLeftClick();
    void UpdateTrayIcon();

    // --- blinking and flashing ---
    void StartTrayBlinking();
    void StopTrayBlinking();
    void BlinkTick();
    // "Window flashing" from the idle step: true (and the flash timer runs) when FlashWindow is on,
    // the program is not hidden in the tray and the main window is not in front; the caller then
    // plays the event's sound.
    bool WindowFlashing();
    void StartTaskbarFlash();
    void FlashTick();

    // --- window modes ---
    void SetAlwaysOnTop(bool on);
    void IncreaseOpacity();
    void DecreaseOpacity();
    // Start-up: the loaded opacity applied (kept within 1..255).
    void ApplyStartupOpacity();
    // Status panel 1 shows an opacity value changed within the last second.
    bool OpacityShownRecently() const;

private:
    void ShowOpacity();
    void CloseAllPopups();
    template <class Hook, class... Args> static void Call(const Hook& hook, Args... args) {
        if (hook)
            hook(args...);
    }

    IWindowModesNeeds& m_needs;
    TSettings& m_settings;
    bool m_inTray = false;
    bool m_hiddenInTray = false;
    bool m_closeToTrayRequest = false;
    bool m_blinkPhase = false;
    int m_flashCount = 0;
    bool m_transparent = false;
    bool m_minimizing = false;
    QTimer m_blinkTimer;
    QTimer m_flashTimer;
    QElapsedTimer m_opacityChanged;
};
