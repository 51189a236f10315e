/*
 * Decides where settings and data live and creates those directories when they are asked for.
 * CurrentHomeInputs gathers the facts, ResolveHomeDirectories turns them into two paths, and
 * SettingsDirectory and DataDirectory create the one they return. Nothing is cached, so each call
 * looks at the environment and the disk again.
 */
#include "config/home_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString Clean(const QString& dir) {
    return QDir::cleanPath(dir);
}

// An XDG base directory: the variable when it is an absolute path, else the default below home.
QString XdgBase(const QString& value, const QString& userHome, const char* fallback) {
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return Clean(value);
    return Clean(userHome + "/" + fallback);
}

// The result of mkpath is dropped, so the path is returned even if it could not be created;
// callers find out when they open a file there.
QString Created(const QString& dir) {
    QDir().mkpath(dir);
    return dir;
}

} // namespace

THomeDirectories ResolveHomeDirectories(const THomeInputs& in) {
    if (!in.quorvelHome.isEmpty()) {
        // A relative value is resolved against the current working directory.
        QString dir = Clean(QDir(in.quorvelHome).absolutePath());
        return {dir, dir};
    }
    if (!in.exeDir.isEmpty() && in.exeHasIni) {
        QString dir = Clean(in.exeDir);
        return {dir, dir};
    }
    return {XdgBase(in.xdgConfigHome, in.userHome, ".config") + "/quorvel",
            XdgBase(in.xdgDataHome, in.userHome, ".local/share") + "/quorvel"};
}

THomeInputs CurrentHomeInputs() {
    THomeInputs in;
    in.quorvelHome = qEnvironmentVariable("QUORVEL_HOME");
    in.exeDir = QCoreApplication::applicationDirPath();
    // Without the check for an empty exeDir the test would look for /quorvel.ini in the root
    // directory.
    in.exeHasIni = !in.exeDir.isEmpty() && QFileInfo(in.exeDir + "/quorvel.ini").isFile();
    in.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    in.xdgDataHome = qEnvironmentVariable("XDG_DATA_HOME");
    in.userHome = QDir::homePath();
    return in;
}

QString SettingsDirectory() {
    return Created(ResolveHomeDirectories(CurrentHomeInputs()).settings);
}

QString DataDirectory() {
    return Created(ResolveHomeDirectories(CurrentHomeInputs()).data);
}

QString HomePath(const QString& relative) {
    QString rel = relative;
    rel.replace('\\', '/');
    // An absolute path is returned before DataDirectory is called, so it creates nothing;
    // "Logs\a.txt" becomes Logs/a.txt below the data directory.
    if (QDir::isAbsolutePath(rel))
        return rel;
    return DataDirectory() + "/" + rel;
}
