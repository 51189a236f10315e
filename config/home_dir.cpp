#include "config/home_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString HomeDirectory() {
    QString env = qEnvironmentVariable("QUORVEL_HOME");
    if (!env.isEmpty()) {
        QDir().mkpath(env);
        return QDir(env).absolutePath();
    }
    QString exeDir = QCoreApplication::applicationDirPath();
    QFileInfo info(exeDir);
    if (!exeDir.isEmpty() && info.isDir() && info.isWritable())
        return exeDir;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty())
        data = QDir::homePath() + "/.local/share";
    QString dir = data + "/quorvel";
    QDir().mkpath(dir);
    return dir;
}

QString HomePath(const QString& relative) {
    QString rel = relative;
    rel.replace('\\', '/');
    if (QDir::isAbsolutePath(rel))
        return rel;
    return HomeDirectory() + "/" + rel;
}
