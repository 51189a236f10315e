#pragma once
#include <QDialog>

#include <functional>

// TForm4: the about box.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
    // A click on the picture (the title).
    std::function<void()> PictureClicked;
};
