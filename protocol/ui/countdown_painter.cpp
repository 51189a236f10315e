/*
 * Keeps at most one countdown label alive, as a child widget of the first window's output view,
 * and repaints it for each new number. PaintReconnectNumber creates the label on demand and
 * deletes it when the number is zero or less or no window is left. The label is held in a shared
 * QPointer, which turns null when Qt destroys the parent together with the label, so the next call
 * builds a new one instead of touching a dead widget.
 */
#include "protocol/ui/countdown_painter.h"

#include "app/client.h"
#include "app/ui/main_frame.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace {

class TCountdownPatch : public QWidget {
public:
    TCountdownPatch(QWidget* parent, QColor background) : QWidget(parent), m_background(background) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName("ReconnectCountdown");
        resize(100, 70);
    }
    void SetNumber(int n) {
        m_number = n;
        update();
    }
    int Number() const { return m_number; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), m_background);
        QFont f("Arial");
        f.setPointSize(50);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::red);
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, QString::number(m_number));
    }

private:
    QColor m_background;
    int m_number = 0;
};

QPointer<TCountdownPatch>& Patch() {
    static QPointer<TCountdownPatch> patch;
    return patch;
}

// A scroll area shows its content on an inner viewport, so the label must be a child of that. The
// result is nullptr for a view that is no widget.
QWidget* ViewportOf(IOutputView* view) {
    auto* area = dynamic_cast<QAbstractScrollArea*>(view);
    return area ? area->viewport() : dynamic_cast<QWidget*>(view);
}

} // namespace

void PaintReconnectNumber(TMainFrame& form, int number) {
    auto& windows = form.Client().Windows();
    if (number <= 0 || windows.Count() == 0) {
        delete Patch().data();
        return;
    }
    QWidget* target = ViewportOf(windows.At(0).OutputView.get());
    QWidget* active = ViewportOf(windows.Active().OutputView.get());
    if (!target)
        return;
    if (!active)
        active = target;
    if (!Patch() || Patch()->parentWidget() != target) {
        delete Patch().data();
        TRgb bg = windows.At(0).OutputView->BackgroundColor();
        // The colour is unpacked as 0xRRGGBB: 0x102030 gives red 16, green 32, blue 48.
        Patch() = new TCountdownPatch(target, QColor((bg >> 16) & 0xFF, (bg >> 8) & 0xFF, bg & 0xFF));
    }
    Patch()->move(active->width() - 100, active->height() - 80);
    Patch()->SetNumber(number);
    Patch()->show();
    Patch()->raise();
}
