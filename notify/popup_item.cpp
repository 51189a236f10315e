/*
 * Runs one popup through its life with a single repeating timer, whose id tells OnTimer which
 * phase a tick belongs to. The constructor starts the fade in, and each phase starts the next
 * until RequestClose drops the view and reports to the manager. The manager deletes the item
 * later, since the call often comes from the item's own timer.
 */
#include "notify/popup_item.h"

#include "notify/popup_manager.h"

#include <algorithm>

TPopupItem::TPopupItem(TPopupManager* manager, std::unique_ptr<IPopupView> view, const TPopupContent& content,
                       int x, int y, const QRect& workArea, int displayTime, int fadeStepMs, bool layered)
    : m_manager(manager), m_view(std::move(view)), m_content(content),
      m_displayTime(NormalizeDisplayTime(displayTime)), m_fadeStep(std::max(1, fadeStepMs)),
      m_layered(layered) {
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(m_timerId); });
    m_geometry = PlacePopup(x, y, PopupSize(m_view->Measure()), workArea);
    m_view->Place(m_geometry);
    m_view->LeftClicked = [this] { LeftClick(); };
    m_view->RightClicked = [this] { RightClick(); };
    StartTimer(1, m_fadeStep);
    // Alpha 0 is applied before Show, so a layered popup does not flash up at full opacity.
    Apply();
    m_view->Show();
}

TPopupItem::~TPopupItem() = default;

void TPopupItem::StartTimer(int id, int ms) {
    m_timerId = id;
    m_timer.start(ms);
}

void TPopupItem::StopTimer() {
    m_timer.stop();
    m_timerId = 0;
}

void TPopupItem::Apply() {
    if (m_layered && m_view)
        m_view->SetAlpha(m_alpha);
}

void TPopupItem::OnTimer(int id) {
    if (m_closed || id != m_timerId)
        return;
    switch (id) {
    case 1:
        // Five ticks raise alpha from 0 to 250; the sixth starts the display time.
        if (m_alpha < 250) {
            m_alpha = std::min(250, m_alpha + 50);
            Apply();
            return;
        }
        m_alpha = 250;
        Apply();
        StopTimer();
        m_state = PopupShown;
        StartTimer(2, m_displayTime);
        return;
    case 2:
        StopTimer();
        m_state = PopupFadingOut;
        StartTimer(3, m_fadeStep);
        // Without layering there is nothing to fade, so the first tick of phase 3 closes the
        // popup.
        if (!m_layered)
            m_alpha = 0;
        return;
    case 3:
        if (m_alpha > 10) {
            m_alpha = std::max(0, m_alpha - 50);
            Apply();
            return;
        }
        m_alpha = 0;
        Apply();
        StopTimer();
        m_state = PopupClosing;
        RequestClose();
        return;
    default:
        return;
    }
}

bool TPopupItem::RequestClose() {
    if (m_state != PopupClosing || m_closed)
        return false;
    // Set before the view and the manager are touched, so that a nested close or click returns
    // early.
    m_closed = true;
    StopTimer();
    // The window goes at once; the item itself may still be on the call stack (its own timer).
    m_view.reset();
    if (m_manager)
        m_manager->Remove(this);
    return true;
}

void TPopupItem::ClosePopup(bool atOnce) {
    if (m_closed)
        return;
    // RequestClose refuses a popup that is still fading in. It then finishes the fade, stays for 1
    // ms and fades out.
    m_displayTime = 1;
    if (atOnce)
        m_state = PopupClosing;
    if (m_state == PopupShown) {
        m_timerId = 2;
        OnTimer(2);
    } else {
        RequestClose();
    }
}

void TPopupItem::LeftClick() {
    if (m_closed)
        return;
    m_clicked = 1;
    if (m_manager && m_manager->BringBack)
        m_manager->BringBack();
}

void TPopupItem::RightClick() {
    if (m_closed)
        return;
    m_clicked = 2;
    // Manager and kind are copied first, so the code after the close does not depend on the item's
    // members.
    TPopupManager* manager = m_manager;
    const int kind = m_content.Kind;
    ClosePopup(false);
    if (kind == 0 && manager && manager->TrayBlinkingOn() && manager->StopTrayBlinking)
        manager->StopTrayBlinking();
}
