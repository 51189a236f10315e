#pragma once
#include <QDialog>

#include <functional>

// TAboutBox: the about box.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    // A click on the picture (the title).
    std::function<void()> PictureClicked;
};
