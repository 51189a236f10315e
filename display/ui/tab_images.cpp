/*
 * Paints the small tab pictures in code, so no image files are needed. Draw makes one picture from
 * its number; TabImagePicture returns a fresh copy of it, while TabImageIcon keeps a table of
 * icons made by the same function.
 */
#include "display/ui/tab_images.h"

#include <QPainter>
#include <QPixmap>
#include <array>

namespace {

QImage Draw(int image) {
    QImage img(kTabImageSize, kTabImageSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    // Number 0 and unknown numbers end here, with a fully transparent picture.
    if (image <= 0 || image >= kTabImageCount)
        return img;
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor outline(40, 40, 40);
    if (image == 1) {
        // A monitor with a blue screen on a stand.
        p.setPen(outline);
        p.setBrush(QColor(200, 200, 200));
        // The pen adds a pixel to the right and below: this outline covers x 1 to 14 and y 1 to
        // 11. The screen, drawn without a pen, covers exactly 3 to 12 and 3 to 9.
        p.drawRect(1, 1, 13, 10);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 90, 200));
        p.drawRect(3, 3, 10, 7);
        p.setBrush(QColor(120, 120, 120));
        p.drawRect(6, 12, 4, 2);
        p.setPen(outline);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(3, 14, 9, 1);
        return img;
    }
    // A sheet of paper with a folded corner.
    QPolygon sheet;
    sheet << QPoint(3, 1) << QPoint(10, 1) << QPoint(13, 4) << QPoint(13, 14) << QPoint(3, 14);
    p.setPen(outline);
    p.setBrush(Qt::white);
    p.drawPolygon(sheet);
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
    if (image == 3) {
        p.setPen(QColor(30, 30, 160));
        for (int y = 6; y <= 12; y += 2)
            p.drawLine(5, y, 11, y);
    }
    return img;
}

} // namespace

QImage TabImagePicture(int image) {
    return Draw(image);
}

// The reference points into a table that lives until the program ends, so callers may keep it.
const QIcon& TabImageIcon(int image) {
    // Built on first use, after the application exists; never in a static initialiser.
    static const std::array<QIcon, kTabImageCount> icons = [] {
        std::array<QIcon, kTabImageCount> a;
        for (int i = 0; i < kTabImageCount; ++i)
            a[static_cast<size_t>(i)] = QIcon(QPixmap::fromImage(Draw(i)));
        return a;
    }();
    if (image < 0 || image >= kTabImageCount)
        image = 0;
    return icons[static_cast<size_t>(image)];
}
