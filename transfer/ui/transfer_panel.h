#pragma once
// Status bar panel 3 while a transfer window is hidden: a progress bar in ProgressColor and the
// window's status text, both combined into the empty panel by exclusive-or so the text stays
// readable on the bar and beside it. A double-click brings the hidden window back.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QString>

class QLabel;
class TTransfers;

// The panel picture: empty look, bar over (width - 3) * percent / 100 pixels, text at (0, 0).
QImage ComposeTransferPanel(const QImage& empty, const QColor& bar, int percent, const QString& text,
                            const QFont& font, const QColor& textColor);
// A settings colour value (0x00BBGGRR) as a colour.
QColor ColorFromSetting(int value);

class TTransferPanel : public QObject {
    Q_OBJECT
public:
    TTransferPanel(QLabel* panel, TTransfers& transfers, const int& progressColor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_panel;
    TTransfers& m_transfers;
    const int& m_progressColor;
};
