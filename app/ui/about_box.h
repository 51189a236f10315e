#pragma once
#include <QDialog>

// TForm4: the about box.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(QWidget* parent = nullptr);
};
