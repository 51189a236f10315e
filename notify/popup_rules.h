#pragma once
// Pure rules of the popups: the text cut, the size and place of one popup, its time corner.
#include <QRect>
#include <string>

inline constexpr int kPopupMaxTextLength = 255;
inline constexpr int kPopupBodyWidth = 190;
inline constexpr int kPopupMinWidth = 151;
inline constexpr int kPopupMinHeight = 36;
// The placement's "no right edge yet": the popup pulls itself back into the work area.
inline constexpr int kPopupFarRight = 32700;

// What a popup window measured of its texts, in pixels.
struct TPopupMetrics {
    int TitleWidth = 0, TitleHeight = 0;
    int TimeWidth = 0, TimeHeight = 0;
    int BodyHeight = 0; // the text wrapped at kPopupBodyWidth
};

// A text longer than 255 characters keeps its first 252 and gets "..." (300 x "a" -> 252 x "a" + "...");
// characters, not bytes, are counted, and no character is cut in two.
std::string CutPopupText(const std::string& text);
// Empty title, text or time show as one blank.
std::string BlankIfEmpty(const std::string& text);
// Kinds outside 0..2 become 0.
int NormalizePopupKind(int kind);
// Width: the largest of 151, title + time + 35 and 190 + 27; height: the largest of 36 and
// title + body + 12.
QSize PopupSize(const TPopupMetrics& metrics);
// The popup's rectangle for bottom edge y and left edge x, pulled back to the work area's right edge.
QRect PlacePopup(int x, int y, QSize size, const QRect& workArea);
// The current time formatted with a Delphi-style mask ("hh:nn:ss", "hh:mm:ss"); empty mask: one blank.
std::string FormatPopupTime(const std::string& mask);
// A display time in ms as the popup keeps it: 0 stays until closed, anything else at least 10.
int NormalizeDisplayTime(int ms);
