#pragma once
// One popup: fades in, stays for its display time, fades out, then goes away. One timer at a
// time does the three phases (1 fade in, 2 shown, 3 fade out).
#include "notify/popup_view.h"

#include <QObject>
#include <QRect>
#include <QTimer>
#include <memory>

class TPopupManager;

enum TPopupState { PopupFadingIn = 0, PopupShown = 1, PopupFadingOut = 2, PopupClosing = 3 };

class TPopupItem : public QObject {
    Q_OBJECT
public:
    // x, y: the right edge hint and the bottom edge; displayTime in ms (0: until closed).
    TPopupItem(TPopupManager* manager, std::unique_ptr<IPopupView> view, const TPopupContent& content, int x,
               int y, const QRect& workArea, int displayTime, int fadeStepMs, bool layered);
    ~TPopupItem() override;

    const TPopupContent& Content() const { return m_content; }
    const QRect& Geometry() const { return m_geometry; }
    int Kind() const { return m_content.Kind; }
    int Alpha() const { return m_alpha; }
    int PopupState() const { return m_state; }
    int DisplayTime() const { return m_displayTime; }
    int Clicked() const { return m_clicked; }
    // The timer now running (1..3), 0 when none.
    int ActiveTimer() const { return m_timerId; }
    int TimerInterval() const { return m_timer.interval(); }
    bool Closed() const { return m_closed; }
    IPopupView* View() const { return m_view.get(); }

    // What the running timer does when it fires; tests call it to step without waiting.
    void OnTimer(int id);
    // Refused (false) unless the popup is closing (state 3).
    bool RequestClose();
    // Fade out now, or close at once.
    void ClosePopup(bool atOnce);

    void LeftClick();
    void RightClick();

    TPopupManager* Manager() const { return m_manager; }
    void DetachManager() { m_manager = nullptr; }

private:
    void StartTimer(int id, int ms);
    void StopTimer();
    void Apply();

    TPopupManager* m_manager;
    std::unique_ptr<IPopupView> m_view;
    TPopupContent m_content;
    QRect m_geometry;
    int m_alpha = 0;
    int m_state = PopupFadingIn;
    int m_displayTime;
    int m_fadeStep;
    int m_clicked = 0;
    int m_timerId = 0;
    bool m_layered;
    bool m_closed = false;
    QTimer m_timer;
};
