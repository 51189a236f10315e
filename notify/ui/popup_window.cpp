/*
 * Paints a small bevelled popup by hand, with title, time, wrapped text and an icon, and passes
 * mouse clicks on to the callbacks of IPopupView. Measure() works out the text sizes and also
 * keeps the time width and body height, which paintEvent() uses for its layout, so it has to run
 * before the first paint. Without it both are 0 and the time would start 4 pixels from the right
 * edge.
 */
#include "notify/ui/popup_window.h"

#include "text/text_codec.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>

namespace {

struct TPopupLook {
    // QColor ignores the alpha byte of a QRgb, so 0xRRGGBB is enough here.
    QRgb Fill, Light, Dark, Text;
};

// Private, channel, other.
const TPopupLook kLooks[3] = {
    {0xFEFF8A, 0xFFFF9A, 0xBEBF4A, 0x000000},
    {0xFFF7E7, 0xFFF7FF, 0xBDB6A5, 0x000000},
    {0x90BD90, 0xB8D6B8, 0x407B40, 0x000000},
};

QFont PopupFont(bool bold) {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(11);
    f.setBold(bold);
    return f;
}

// Word-wrapped, never interpreted as markup.
constexpr int kBodyFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

TPopUp::TPopUp(const TPopupContent& content)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      m_title(ToQt(content.Title)), m_text(ToQt(content.Text)), m_time(ToQt(content.Time)),
      m_kind(NormalizePopupKind(content.Kind)), m_normal(PopupFont(false)), m_bold(PopupFont(true)) {
    setObjectName(QStringLiteral("PopUp"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt no longer clears the background, so paintEvent() must cover every pixel: the fill takes
    // the inside, the four lines the 1-pixel edge.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    resize(151, 36);
}

TPopupMetrics TPopUp::Measure() {
    QFontMetrics fn(m_normal), fb(m_bold);
    TPopupMetrics m;
    m.TimeWidth = fn.horizontalAdvance(m_time);
    m.TimeHeight = fn.height();
    m.TitleWidth = fb.horizontalAdvance(m_title);
    m.TitleHeight = fb.height();
    // The height of 100000 is just room to wrap in; the result is the height the wrapped lines
    // take.
    m.BodyHeight = fn.boundingRect(QRect(0, 0, kPopupBodyWidth, 100000), kBodyFlags, m_text).height();
    m_timeWidth = m.TimeWidth;
    m_bodyHeight = m.BodyHeight;
    return m;
}

void TPopUp::Place(const QRect& rect) {
    setGeometry(rect);
}

void TPopUp::SetAlpha(int alpha) {
    setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
}

void TPopUp::Show() {
    show();
}

void TPopUp::paintEvent(QPaintEvent*) {
    // The index is not checked here and relies on NormalizePopupKind() for the range 0..2.
    const TPopupLook& look = kLooks[m_kind];
    const int w = width(), h = height();
    QPainter p(this);
    p.fillRect(1, 1, w - 2, h - 2, QColor(look.Fill));
    p.setPen(QColor(look.Light));
    p.drawLine(0, h - 1, 0, 0);
    p.drawLine(0, 0, w - 1, 0);
    p.setPen(QColor(look.Dark));
    p.drawLine(w - 1, 0, w - 1, h - 1);
    p.drawLine(w - 1, h - 1, 0, h - 1);

    p.setPen(QColor(look.Text));
    p.setFont(m_bold);
    p.drawText(QPoint(22, 4 + QFontMetrics(m_bold).ascent()), m_title);
    p.setFont(m_normal);
    QFontMetrics fn(m_normal);
    // Right-aligned: in a window 200 wide, a time 40 wide starts at x = 156.
    p.drawText(QPoint(w - m_timeWidth - 4, 6 + fn.ascent()), m_time);
    p.drawText(QRect(21, 22, kPopupBodyWidth, 4 + m_bodyHeight), kBodyFlags, m_text);

    const QStyle::StandardPixmap which =
        m_kind == 2 ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation;
    style()->standardIcon(which).paint(&p, QRect(3, 10, 16, 16));
}

void TPopUp::mousePressEvent(QMouseEvent* event) {
    // Acted on after this handler returns: the action may close this very window.
    auto act = [this](std::function<void()> IPopupView::*which) {
        // With this as context, the queued call is dropped if the popup is destroyed first.
        QTimer::singleShot(0, this, [this, which] {
            auto f = this->*which; // a copy: the window may go away while it runs
            if (f)
                f();
        });
    };
    if (event->button() == Qt::LeftButton)
        act(&IPopupView::LeftClicked);
    else if (event->button() == Qt::RightButton)
        act(&IPopupView::RightClicked);
}
