#pragma once
// Starting with the desktop session: an XDG autostart entry $XDG_CONFIG_HOME/autostart/quorvel.desktop
// (XDG_CONFIG_HOME defaults to ~/.config). Its presence is the setting; nothing is kept in the
// settings file.
#include <QString>

QString AutostartEntryPath();
bool IsAutostartEnabled();
// Writes the entry that starts programPath (an absolute path) with no arguments.
bool EnableAutostart(const QString& programPath, QString* error = nullptr);
// Removes the entry; an entry that is not there is success.
bool DisableAutostart(QString* error = nullptr);

// The Exec value for a program path, quoted and escaped as desktop entries require:
// /opt/my "q"/quorvel -> "/opt/my \\"q\\"/quorvel" (in the file's own escaping).
QString DesktopExecValue(const QString& programPath);
