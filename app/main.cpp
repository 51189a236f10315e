#include "app/ui/main_window.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quorvel");
    TForm1 window;
    window.show();
    return QApplication::exec();
}
