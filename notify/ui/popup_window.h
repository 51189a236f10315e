#pragma once
// TPopUp: one popup window, frameless, on top of all others, out of the taskbar, never taking the
// focus. Its texts are drawn as plain text; the logic (notify/popup_item.h) drives it.
#include "notify/popup_view.h"

#include <QFont>
#include <QString>
#include <QWidget>

class TPopUp : public QWidget, public IPopupView {
    Q_OBJECT
public:
    explicit TPopUp(const TPopupContent& content);

    TPopupMetrics Measure() override;
    void Place(const QRect& rect) override;
    void SetAlpha(int alpha) override;
    void Show() override;

    const QString& TitleText() const { return m_title; }
    const QString& BodyText() const { return m_text; }
    const QString& TimeText() const { return m_time; }
    int Kind() const { return m_kind; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_title, m_text, m_time;
    int m_kind;
    QFont m_normal, m_bold;
    int m_timeWidth = 0;
    int m_bodyHeight = 0;
};
