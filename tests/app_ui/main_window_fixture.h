#pragma once
// The real main window over a home directory of its own, with a settings file the test writes.
#include "app/ui/main_window.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

class MainWindowHome {
public:
    explicit MainWindowHome(const QByteArray& mainSection = {}) {
        qputenv("QUORVEL_HOME", home.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
        QFile ini(home.filePath("quorvel.ini"));
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[Main]\nOneInstance=0\nAutoConnect=0\nToolBar=1\n" + mainSection);
        ini.close();
        form = std::make_unique<TMainWindow>();
    }
    ~MainWindowHome() {
        form.reset();
        qunsetenv("QUORVEL_HOME");
    }
    QString SettingsFile() const { return home.filePath("quorvel.ini"); }

    QTemporaryDir home;
    std::unique_ptr<TMainWindow> form;
};
