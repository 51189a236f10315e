/*
 * Decides when the main window hides in the tray, blinks, flashes or changes opacity, and leaves
 * the actual window work to Hooks. Going to the tray sets m_inTray and m_hiddenInTray and
 * RestoreFromTray() clears them; the blink tick consults the first, the flash tick the second.
 * Hooks that are not set are skipped, and a missing AddTrayIcon counts as having no tray.
 */
#include "notify/window_modes.h"

#include <QSize>
#include <algorithm>

int IncreasedOpacity(int value) {
    return std::min(255, value + 2);
}
int DecreasedOpacity(int value) {
    return std::max(1, value - 2);
}

// Integer division rounds down: 254 gives 99% and 1 gives 0%.
std::string OpacityPercentText(int value) {
    return " " + std::to_string(value * 100 / 255) + "%";
}

// For example, 1000 x 700 becomes 950 x 650, while 430 x 200 stops at 411 x 186.
QSize RestoredWindowSize(QSize before) {
    return {std::max(411, before.width() - 50), std::max(186, before.height() - 50)};
}

TWindowModes::TWindowModes(IWindowModesNeeds& needs, TSettings& settings)
    : m_needs(needs), m_settings(settings) {
    m_blinkTimer.setInterval(700);
    m_flashTimer.setInterval(500);
    connect(&m_blinkTimer, &QTimer::timeout, this, &TWindowModes::BlinkTick);
    connect(&m_flashTimer, &QTimer::timeout, this, &TWindowModes::FlashTick);
}

void TWindowModes::SetTimerIntervals(int blinkMs, int flashMs) {
    m_blinkTimer.setInterval(blinkMs);
    m_flashTimer.setInterval(flashMs);
}

void TWindowModes::CloseAllPopups() {
    m_needs.CloseAllPopups();
}

void TWindowModes::UpdateTrayIcon() {
    Call(Hooks.UpdateTrayIcon, m_blinkPhase);
}

void TWindowModes::MinimizeToTray() {
    const TSettings& s = m_settings;
    // XMinimize alone is not enough: without ToTray an ordinary minimise stays on the taskbar, and
    // only a close request goes on to the tray.
    if (m_inTray || m_minimizing || !(s.ToTray || (s.XMinimize && m_closeToTrayRequest)))
        return;
    // Hiding and minimising the window reports another minimise; it must not start over.
    m_minimizing = true;
    m_flashTimer.stop();
    m_flashCount = 0;
    m_hiddenInTray = true;
    CloseAllPopups();
    Call(Hooks.HideTaskbarWindow);
    m_inTray = Hooks.AddTrayIcon && Hooks.AddTrayIcon();
    if (m_inTray) {
        UpdateTrayIcon();
    } else {
        // No tray to go to: the window must not stay hidden with nothing to bring it back.
        m_hiddenInTray = false;
        Call(Hooks.ShowMinimized);
    }
    m_minimizing = false;
}

bool TWindowModes::CloseButton() {
    if (!m_settings.XMinimize)
        return false;
    MinimizeForCloseRequest();
    return true;
}

// The flag covers both calls. If the Minimize hook reports the minimise at once and that already
// led to the tray, the direct call returns early through m_inTray; otherwise the direct call does
// the work.
void TWindowModes::MinimizeForCloseRequest() {
    m_closeToTrayRequest = true;
    Call(Hooks.Minimize);
    MinimizeToTray();
    m_closeToTrayRequest = false;
}

bool TWindowModes::TrayMenuEnabled() const {
    return !(Hooks.AboutBoxOpen && Hooks.AboutBoxOpen());
}

void TWindowModes::RestoreFromTray() {
    if (!m_inTray || !TrayMenuEnabled())
        return;
    CloseAllPopups();
    if (m_settings.TrayBlinking)
        StopTrayBlinking();
    Call(Hooks.DeleteTrayIcon);
    m_inTray = false;
    Call(Hooks.ShowTaskbarWindow);
    m_hiddenInTray = false;
}

void TWindowModes::TrayLeftClick() {
    if (m_inTray) {
        RestoreFromTray();
        return;
    }
    if (Hooks.AddTrayIcon && Hooks.AddTrayIcon()) {
        // Kept as "in the tray" so the next click brings the window back.
        m_inTray = true;
        m_hiddenInTray = true;
        UpdateTrayIcon();
        Call(Hooks.HideTaskbarWindow);
    }
}

void TWindowModes::Activated() {
    CloseAllPopups();
}

void TWindowModes::PopupLeftClick() {
    if (m_inTray)
        RestoreFromTray();
    else
        Call(Hooks.BringToFront);
}

void TWindowModes::StartTrayBlinking() {
    if (m_inTray && !m_blinkTimer.isActive())
        m_blinkTimer.start();
}

// Blinking can stop on the empty icon, so the phase is reset and the icon updated once more.
void TWindowModes::StopTrayBlinking() {
    m_blinkTimer.stop();
    m_blinkPhase = false;
    if (m_inTray)
        UpdateTrayIcon();
}

void TWindowModes::BlinkTick() {
    m_blinkPhase = !m_blinkPhase;
    if (m_inTray)
        UpdateTrayIcon();
}

bool TWindowModes::WindowFlashing() {
    if (!m_settings.FlashWindow || m_hiddenInTray || m_needs.MainWindowInFront())
        return false;
    StartTaskbarFlash();
    return true;
}

void TWindowModes::StartTaskbarFlash() {
    // A running flash is left alone: m_flashCount goes on, so repeated requests do not lengthen
    // it.
    if (!m_flashTimer.isActive())
        m_flashTimer.start();
}

void TWindowModes::FlashTick() {
    if (!m_flashTimer.isActive())
        return;
    // Four ticks flash, taking the count from 0 to 4, and the fifth stops the timer: 2.5 s at the
    // default 500 ms.
    if (m_flashCount > 3 || m_hiddenInTray) {
        m_flashCount = 0;
        m_flashTimer.stop();
        return;
    }
    Call(Hooks.FlashTaskbar);
    ++m_flashCount;
}

void TWindowModes::SetAlwaysOnTop(bool on) {
    m_settings.AlwaysOnTop = on;
    Call(Hooks.SetOnTop, on);
}

void TWindowModes::ShowOpacity() {
    m_needs.ShowStatusText(1, OpacityPercentText(m_settings.Opacity));
    m_opacityChanged.start();
}

void TWindowModes::IncreaseOpacity() {
    int& opacity = m_settings.Opacity;
    if (opacity >= 255)
        return;
    // A negative value is taken as 0 first, so -7 gives 2.
    opacity = IncreasedOpacity(std::max(opacity, 0));
    ShowOpacity();
    // Reaching 255, from 253 or 254, turns transparency off again.
    m_transparent = opacity < 255;
    Call(Hooks.SetTransparency, opacity, m_transparent);
}

void TWindowModes::DecreaseOpacity() {
    int& opacity = m_settings.Opacity;
    if (opacity <= 1)
        return;
    // A value over 255 counts as 255, so 300 gives 253.
    opacity = DecreasedOpacity(std::min(opacity, 255));
    ShowOpacity();
    m_transparent = true;
    Call(Hooks.SetTransparency, opacity, true);
}

void TWindowModes::ApplyStartupOpacity() {
    int& opacity = m_settings.Opacity;
    // A value out of range from the file: 0 or less would make the window invisible.
    opacity = std::clamp(opacity, 1, 255);
    if (opacity < 255) {
        m_transparent = true;
        Call(Hooks.SetTransparency, opacity, true);
    }
}

bool TWindowModes::OpacityShownRecently() const {
    // The timer is invalid until the first opacity step. ApplyStartupOpacity() does not start it,
    // so the loaded value does not count as a recent change.
    return m_opacityChanged.isValid() && m_opacityChanged.elapsed() <= 1000;
}
