#pragma once
// Small widgets and conversions shared by the options dialog's files.
#include "config/options_rules.h"
#include "config/settings.h"
#include "display/output_view.h"
#include "display/palette.h"
#include "text/text_codec.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>
#include <functional>

namespace options_widgets {

// A length limit that, like the desktop's edit limit, applies to typing only; text set by the
// program is kept whole, so opening and OK never shorten a stored value.
class TLengthValidator : public QValidator {
public:
    TLengthValidator(int limit, QLineEdit* edit) : QValidator(edit), m_limit(limit) {
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& t) { m_last = EditTextLength(FromQt(t)); });
    }
    State validate(QString& input, int&) const override {
        // Shortening is always allowed, also below a longer text set by the program.
        return EditLimitAccepts(FromQt(input), m_limit, m_last) ? Acceptable : Invalid;
    }

private:
    int m_limit;
    size_t m_last = 0;
};

// One of the sixteen colour boxes: a click or the space bar picks its colour.
class TColorBox : public QFrame {
public:
    TColorBox(int number, QColor color, std::function<void(int)> picked, QWidget* parent)
        : QFrame(parent), m_number(number), m_picked(std::move(picked)) {
        setObjectName(QString("ColorBox%1").arg(number));
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setFixedSize(22, 22);
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, color);
        setPalette(p);
        setToolTip(QString::number(number));
    }

protected:
    void mousePressEvent(QMouseEvent*) override { m_picked(m_number); }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Space)
            m_picked(m_number);
        else
            QFrame::keyPressEvent(e);
    }

private:
    int m_number;
    std::function<void(int)> m_picked;
};

inline TRgb PaletteRgb(int index) {
    return PaletteColor(index);
}

// Palette colour of a scheme slot; black for a slot outside the scheme.
inline TRgb SchemeColor(const TColorIdx& scheme, int slot) {
    if (slot < 0 || slot >= static_cast<int>(scheme.size()))
        return 0x000000;
    return ColorOf(scheme, slot);
}

inline QColor ToColor(TRgb rgb) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

inline QFont ToQFont(const TViewFont& f) {
    QFont q(ToQt(f.Name));
    // Where the named font is missing, a fixed-pitch one stands in, as the views are laid out in columns.
    q.setStyleHint(QFont::TypeWriter);
    if (f.Size > 0)
        q.setPointSize(f.Size);
    q.setBold(f.Style.Bold);
    q.setItalic(f.Style.Italic);
    q.setUnderline(f.Style.Underline);
    q.setStrikeOut(f.Style.StrikeOut);
    return q;
}

inline TViewFont FromQFont(const QFont& q, int charset) {
    TViewFont f;
    f.Name = FromQt(q.family());
    f.Size = q.pointSize() > 0 ? q.pointSize() : 9;
    f.Charset = charset; // Qt chooses scripts itself; the stored character set is kept
    f.Style.Bold = q.bold();
    f.Style.Italic = q.italic();
    f.Style.Underline = q.underline();
    f.Style.StrikeOut = q.strikeOut();
    return f;
}

} // namespace options_widgets
