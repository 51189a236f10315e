#pragma once
// TPopupManager: places the popups in a column at the bottom right of the work area and keeps
// track of them. One exists for the whole program; the widget layer gives it its windows.
#include "config/settings.h"
#include "notify/popup_item.h"

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Bounds against a flood of lines that all pop up: beyond these, requests are dropped (the lines
// themselves are shown in their tabs as usual).
inline constexpr int kMaxLivePopups = 32;      // a full column starts over beyond this
inline constexpr int kMaxPopupsPerSecond = 10; // new popups within one second

class TPopupManager : public QObject {
    Q_OBJECT
public:
    using TViewFactory = std::function<std::unique_ptr<IPopupView>(const TPopupContent&)>;

    explicit TPopupManager(const TSettings& settings);
    ~TPopupManager() override;

    // Installs the window maker and measures DefaultHeight with a popup that is never shown.
    void SetViewFactory(TViewFactory factory);
    bool HasViews() const { return static_cast<bool>(m_factory); }

    // The desktop's work area; an empty rectangle (or none) stands for 0, 0, 640, 480.
    std::function<QRect()> WorkArea;
    // A left click on a popup: bring the main window back.
    std::function<void()> BringBack;
    // A right click on a private popup with TrayBlinking on.
    std::function<void()> StopTrayBlinking;
    // Milliseconds of a monotonic clock (the flood bound); tests set their own.
    std::function<qint64()> NowMs;
    // Windows can change their opacity (else popups appear and vanish without fading).
    bool Layered = true;
    int FadeStepMs = 50;

    // DisplayTime from HintDelay (kept within 1..99 s). Each new popup reads it again, so a value
    // changed in the options dialog holds from the next popup on.
    void UpdateDisplayTime();
    // A fixed display time in place of HintDelay (0: until closed).
    void SetDisplayTime(int ms) {
        m_displayTime = ms;
        m_fixedDisplayTime = true;
    }
    int DisplayTime() const { return m_displayTime; }
    int DefaultHeight() const { return m_defaultHeight; }

    // Title, text (UTF-8, shown as plain text), time mask (empty: no time), kind 0..2.
    // Returns the new popup, or nullptr when there are no windows or the flood bound dropped it.
    TPopupItem* ShowPopup(const std::string& title, const std::string& text, const std::string& timeMask,
                          int kind);
    // Right edge hint and bottom edge of the next popup.
    QPoint NextPopupPosition();
    void ClosePopup(TPopupItem* popup, bool atOnce);
    void CloseAllPopups();

    int Count() const { return static_cast<int>(m_popups.size()); }
    TPopupItem* At(int i) const { return m_popups[i]; }
    QRect CurrentWorkArea() const;

    // A popup went away: its place is taken out, the others keep their order.
    void Remove(TPopupItem* popup);
    // Used by the popups' right click.
    bool TrayBlinkingOn() const;

private:
    bool FloodBoundReached();

    const TSettings& m_settings;
    TViewFactory m_factory;
    std::vector<TPopupItem*> m_popups; // owned; freed with deleteLater when they close
    int m_displayTime = 7000;
    bool m_fixedDisplayTime = false;
    int m_defaultHeight = kPopupMinHeight;
    qint64 m_floodWindowStart = -1;
    int m_floodCount = 0;
};
