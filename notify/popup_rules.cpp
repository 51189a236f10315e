/*
 * Holds the text and arithmetic rules that decide what a popup shows, how large it is, where it
 * sits and how long it stays. The functions keep no state and call for no order; apart from the
 * clock read for the time corner, a result depends only on the arguments.
 */
#include "notify/popup_rules.h"

#include "text/text_codec.h"
#include "text/utf8.h"

#include <QDateTime>
#include <algorithm>
#include <climits>

std::string CutPopupText(const std::string& text) {
    if (Utf8Length(text) <= static_cast<size_t>(kPopupMaxTextLength))
        return text;
    return Utf8Left(text, kPopupMaxTextLength - 3) + "...";
}

std::string BlankIfEmpty(const std::string& text) {
    return text.empty() ? std::string(" ") : text;
}

int NormalizePopupKind(int kind) {
    return kind < 0 || kind > 2 ? 0 : kind;
}

QSize PopupSize(const TPopupMetrics& metrics) {
    // Title 100 and time 40 ask for 175, but the body needs 190 + 27, so the width is 217.
    const int width =
        std::max({kPopupMinWidth, metrics.TitleWidth + metrics.TimeWidth + 35, kPopupBodyWidth + 27});
    const int height = std::max(kPopupMinHeight, metrics.TitleHeight + metrics.BodyHeight + 12);
    return {width, height};
}

QRect PlacePopup(int x, int y, QSize size, const QRect& workArea) {
    const int right = workArea.x() + workArea.width();
    int left = x;
    // With x 1800, width 217 and a work area ending at 1920, left becomes 1703.
    if (left + size.width() > right)
        left = right - size.width();
    return {left, y - size.height(), size.width(), size.height()};
}

std::string FormatPopupTime(const std::string& mask) {
    if (mask.empty())
        return " ";
    // Delphi writes minutes as "nn"; Qt reads "mm" after an hour as minutes already.
    QString qmask = ToQt(mask);
    qmask.replace(QLatin1String("nn"), QLatin1String("mm"), Qt::CaseInsensitive);
    std::string out = FromQt(QTime::currentTime().toString(qmask));
    return BlankIfEmpty(out);
}

int NormalizeDisplayTime(int ms) {
    // Only an exact 0 means no limit; a negative time ends at 10.
    if (ms == 0)
        return INT_MAX;
    return std::max(10, ms);
}
