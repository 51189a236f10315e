#pragma once
// The four tab pictures, drawn once: 0 empty (the dark phase of blinking), 1 a computer (server
// window), 2 a blank sheet (nothing unread), 3 a sheet with lines of text (unread output).
#include <QIcon>
#include <QImage>

inline constexpr int kTabImageCount = 4;
inline constexpr int kTabImageSize = 16;

// The picture for a TabImage value; values outside 0..3 give the empty picture.
const QIcon& TabImageIcon(int image);
// The 16x16 image behind an icon, for tests and owner drawing.
QImage TabImagePicture(int image);
