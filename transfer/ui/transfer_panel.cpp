/*
 * Paints the progress of a hidden transfer window over a status bar label and brings the window
 * back on a double-click. The event filter takes over the label's painting only while a transfer
 * is hidden; the picture is composed off screen from the shared percentage and status text.
 */
#include "transfer/ui/transfer_panel.h"

#include "text/text_codec.h"
#include "transfer/transfers.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

QColor ColorFromSetting(int value) {
    // The lowest byte is red, then green, then blue: 0x0000FF gives pure red.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

QImage ComposeTransferPanel(const QImage& empty, const QColor& bar, int percent, const QString& text,
                            const QFont& font, const QColor& textColor) {
    const QImage base = empty.convertToFormat(QImage::Format_RGB32);
    QImage barPicture = base;
    {
        QPainter p(&barPicture);
        // Three pixels stay free at the right even at 100 percent: a width of 103 at 50 percent
        // gives a bar of 50 pixels.
        const int w = (base.width() - 3) * std::clamp(percent, 0, 100) / 100;
        p.fillRect(0, 0, w, base.height(), bar);
    }
    QImage textPicture = base;
    {
        QPainter p(&textPicture);
        p.setFont(font);
        p.setPen(textColor);
        p.setBackgroundMode(Qt::TransparentMode);
        p.drawText(QRect(0, 0, base.width(), base.height()), Qt::AlignLeft | Qt::AlignTop, text);
    }
    QImage result = base;
    QPainter p(&result);
    // XOR of all three pictures: where there is no text the background cancels out and the bar
    // remains, and outside the bar the text remains. Where they overlap, the text colour is mixed
    // with bar and background, so it changes along the bar's edge.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.drawImage(0, 0, barPicture);
    p.drawImage(0, 0, textPicture);
    return result;
}

TTransferPanel::TTransferPanel(QLabel* panel, TTransfers& transfers, const int& progressColor)
    : QObject(panel), m_panel(panel), m_transfers(transfers), m_progressColor(progressColor) {
    panel->installEventFilter(this);
}

bool TTransferPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Let the status bar see the double-click too.
        m_transfers.RestoreTransferWindows();
        return false;
    }
    if (watched == m_panel && event->type() == QEvent::Paint && m_transfers.TransferHidden()) {
        QImage empty(m_panel->size(), QImage::Format_RGB32);
        empty.fill(m_panel->palette().color(m_panel->backgroundRole()));
        QImage picture =
            ComposeTransferPanel(empty, ColorFromSetting(m_progressColor), m_transfers.TransferPercent,
                                 " " + ToQt(m_transfers.HiddenStatusText()), m_panel->font(),
                                 m_panel->palette().color(m_panel->foregroundRole()));
        QPainter p(m_panel);
        p.drawImage(0, 0, picture);
        // Returning true keeps the label from painting its own content over the picture.
        return true;
    }
    return false;
}
