/*
 * Switches start at login on and off by writing or deleting one desktop entry. Enabling, disabling
 * and the query all take its location from AutostartEntryPath, which reads the environment on each
 * call. EnableAutostart checks the program path, escapes it through DesktopExecValue and replaces
 * the entry as a whole.
 */
#include "config/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QString AutostartEntryPath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + "/.config";
    return config + "/autostart/quorvel.desktop";
}

bool IsAutostartEnabled() {
    return QFileInfo(AutostartEntryPath()).isFile();
}

QString DesktopExecValue(const QString& programPath) {
    // Inside the quotes of an Exec argument: ", `, $ and \ take a backslash; then the value as a
    // whole escapes each backslash once more; a field code "%" is doubled.
    QString quoted;
    for (QChar c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    // Must follow the loop, so that the backslashes added there are doubled too: $ becomes \$ and
    // then \\$, and a backslash in the path ends up as four.
    quoted.replace("\\", "\\\\");
    quoted.replace("%", "%%");
    return "\"" + quoted + "\"";
}

bool EnableAutostart(const QString& programPath, QString* error) {
    // A line break would end the Exec line early and make the rest of the path a separate line of
    // the entry.
    if (programPath.contains('\n') || programPath.contains('\r') || !QDir::isAbsolutePath(programPath)) {
        if (error)
            *error = "the program path cannot be written into a desktop entry";
        return false;
    }
    QString path = AutostartEntryPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString text = "[Desktop Entry]\n"
                   "Type=Application\n"
                   "Name=Quorvel\n"
                   "Comment=IRC client\n"
                   "Exec=" +
                   DesktopExecValue(programPath) +
                   "\n"
                   "Terminal=false\n"
                   "X-GNOME-Autostart-enabled=true\n";
    QSaveFile f(path);
    QByteArray bytes = text.toUtf8();
    // Nothing reaches the real path before commit, so a failed write leaves an earlier entry as it
    // was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool DisableAutostart(QString* error) {
    QString path = AutostartEntryPath();
    if (!QFileInfo::exists(path))
        return true;
    QFile f(path);
    if (!f.remove()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}
