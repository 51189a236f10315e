#include "app/startup.h"

#include "app/home_dir.h"
#include "config/text_util.h"

#include <QFile>

QString DefaultSettingsFile() { return HomeDirectory() + "/quorvel.ini"; }

bool ReadOneInstanceAtStart() {
    QFile f(DefaultSettingsFile());
    if (!f.open(QIODevice::ReadOnly))
        return true;
    bool inMain = false;
    while (!f.atEnd()) {
        std::string line = Trim(f.readLine().toStdString());
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            inMain = SameText(Trim(line.substr(1, line.size() - 2)), "Main");
            continue;
        }
        auto eq = line.find('=');
        if (!inMain || eq == std::string::npos || !SameText(Trim(line.substr(0, eq)), "OneInstance"))
            continue;
        int v;
        return TryStrToInt(Trim(line.substr(eq + 1)), v) ? v != 0 : true;
    }
    return true;
}
