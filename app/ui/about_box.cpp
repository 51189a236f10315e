/*
 * Builds the modal about box: a painted title, two plain lines, two clickable links and an OK
 * button. A click on the title travels through the parent dialog to its PictureClicked hook. A
 * click on a link is caught by an event filter, which hands the address stored in the label to the
 * desktop.
 */
#include "app/ui/about_box.h"

#include "config/settings.h"

#include <QDesktopServices>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The program's name with a red shadow one pixel off, and the raised small "o".
class TitleLabel : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {260, 40}; }

protected:
    // The label must be a direct child of the TAboutBox: with another parent the cast gives null
    // and the click does nothing, as it does while no hook is set.
    void mouseReleaseEvent(QMouseEvent*) override {
        if (auto* box = qobject_cast<TAboutBox*>(parentWidget()); box && box->PictureClicked)
            box->PictureClicked();
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont f("Arial");
        f.setPixelSize(24);
        f.setBold(true);
        p.setFont(f);
        const QString text = QStringLiteral("%1   v%2 ").arg(kProgramName, kProgramVersion);
        p.setPen(Qt::black);
        p.drawText(10, 30, text);
        // Drawn second, so the red copy lies over the black one, one pixel right and up.
        p.setPen(Qt::red);
        p.drawText(11, 29, text);
        // The small letter starts where the measured title ends: a text 200 pixels wide puts it at
        // x = 210, its red copy at 211.
        int x = 10 + QFontMetrics(f).horizontalAdvance(text);
        QFont small("Arial");
        small.setPixelSize(11);
        small.setBold(true);
        p.setFont(small);
        p.setPen(Qt::black);
        p.drawText(x, 16, "o");
        p.setPen(Qt::red);
        p.drawText(x + 1, 15, "o");
    }
};

QLabel* LinkLabel(const QString& text, const QString& url, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    l->setCursor(Qt::PointingHandCursor);
    // The object name carries the address that LinkOpener reads back on a click, so renaming the
    // label breaks its link.
    l->setObjectName(url);
    return l;
}

class LinkOpener : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonRelease) {
            QDesktopServices::openUrl(QUrl(o->objectName()));
            // Consumes the release, so the label itself does not see it; other events pass
            // through.
            return true;
        }
        return false;
    }
};

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    setWindowTitle(kProgramTitle);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* picture = new TitleLabel(this);
    picture->setObjectName("Image1");
    layout->addWidget(picture);
    auto* sub = new QLabel("Internet Relay Chat Client", this);
    sub->setTextFormat(Qt::PlainText);
    layout->addWidget(sub);
    auto* maker = new QLabel("Made by the Quorvel developers", this);
    maker->setTextFormat(Qt::PlainText);
    layout->addWidget(maker);
    // One filter serves both links, since it takes the address from whichever label was clicked.
    // The dialog owns it.
    auto* opener = new LinkOpener(this);
    auto* mail = LinkLabel(kMakerMail, QStringLiteral("mailto:") + kMakerMail, this);
    mail->installEventFilter(opener);
    auto* web = LinkLabel(kMakerAddress, kMakerAddress, this);
    web->installEventFilter(opener);
    layout->addWidget(mail);
    layout->addWidget(web);
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}
