/*
 * Creates popups, stacks them upwards from the bottom of the work area and forgets them when they
 * close. ShowPopup passes the flood bound, builds the content, picks a position and stores the new
 * item, which later calls Remove() when its fade ends. The position comes from the popups still
 * listed, so the list must hold live items.
 */
#include "notify/popup_manager.h"

#include <QElapsedTimer>
#include <algorithm>

TPopupManager::TPopupManager(const TSettings& settings) : m_settings(settings) {
    NowMs = [] {
        static QElapsedTimer clock;
        if (!clock.isValid())
            clock.start();
        return clock.elapsed();
    };
    UpdateDisplayTime();
}

TPopupManager::~TPopupManager() {
    CloseAllPopups();
}

void TPopupManager::UpdateDisplayTime() {
    // The setting is in seconds: 0 becomes 1000 ms, 7 becomes 7000 and 200 becomes 99000.
    m_displayTime = std::clamp(m_settings.HintDelay, 1, 99) * 1000;
}

void TPopupManager::SetViewFactory(TViewFactory factory) {
    m_factory = std::move(factory);
    m_defaultHeight = kPopupMinHeight;
    if (!m_factory)
        return;
    TPopupContent probe{" ", " ", " ", 0};
    if (auto view = m_factory(probe))
        m_defaultHeight = PopupSize(view->Measure()).height();
}

QRect TPopupManager::CurrentWorkArea() const {
    QRect r = WorkArea ? WorkArea() : QRect();
    if (!r.isValid() || r.isEmpty())
        return {0, 0, 640, 480};
    return r;
}

bool TPopupManager::TrayBlinkingOn() const {
    return m_settings.TrayBlinking;
}

QPoint TPopupManager::NextPopupPosition() {
    const QRect work = CurrentWorkArea();
    const int bottom = work.y() + work.height();
    int y = bottom;
    for (TPopupItem* p : m_popups)
        y = std::min(y, p->Geometry().y());
    // Not a plain query: it closes every popup when the next would not fit or the list is full.
    // With a top popup at y = 50, a default height of 60 and a work area from 0, 50 - 64 is
    // negative, so the column starts over.
    if (y - (m_defaultHeight + 4) < work.y() || Count() >= kMaxLivePopups) {
        y = bottom;
        CloseAllPopups();
    }
    return {kPopupFarRight, y};
}

bool TPopupManager::FloodBoundReached() {
    const qint64 now = NowMs();
    // The start of -1 opens the first window. Ten requests pass in a window and later ones are
    // refused until 1000 ms after its start.
    if (m_floodWindowStart < 0 || now - m_floodWindowStart >= 1000) {
        m_floodWindowStart = now;
        m_floodCount = 0;
    }
    if (m_floodCount >= kMaxPopupsPerSecond)
        return true;
    ++m_floodCount;
    return false;
}

TPopupItem* TPopupManager::ShowPopup(const std::string& title, const std::string& text,
                                     const std::string& timeMask, int kind) {
    if (!m_factory || FloodBoundReached())
        return nullptr;
    if (!m_fixedDisplayTime)
        UpdateDisplayTime();
    TPopupContent content;
    content.Title = BlankIfEmpty(title);
    content.Text = BlankIfEmpty(CutPopupText(text));
    content.Time = FormatPopupTime(timeMask);
    content.Kind = NormalizePopupKind(kind);
    const QPoint at = NextPopupPosition();
    auto view = m_factory(content);
    if (!view)
        return nullptr;
    auto* popup = new TPopupItem(this, std::move(view), content, at.x(), at.y(), CurrentWorkArea(),
                                 m_displayTime, FadeStepMs, Layered);
    popup->setParent(this); // freed with the manager at the latest
    m_popups.push_back(popup);
    return popup;
}

void TPopupManager::ClosePopup(TPopupItem* popup, bool atOnce) {
    if (popup)
        popup->ClosePopup(atOnce);
}

void TPopupManager::CloseAllPopups() {
    std::vector<TPopupItem*> all;
    // The list is emptied and the items detached first, so closing them does not call Remove()
    // while this loop runs. Deletion is therefore requested here.
    all.swap(m_popups);
    for (TPopupItem* p : all)
        p->DetachManager();
    for (TPopupItem* p : all) {
        p->ClosePopup(true);
        p->deleteLater();
    }
}

void TPopupManager::Remove(TPopupItem* popup) {
    auto it = std::find(m_popups.begin(), m_popups.end(), popup);
    if (it == m_popups.end())
        return;
    m_popups.erase(it);
    popup->DetachManager();
    // Deferred, because the popup's own OnTimer and RequestClose may still be running.
    popup->deleteLater();
}
