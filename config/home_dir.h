#pragma once
#include <QString>

// Where the client keeps its files. Two directories:
// - the settings directory: the settings file and the profiles;
// - the data directory: Logs, Plugins, language files, sound files, received files, readme.txt.
// Rule: $QUORVEL_HOME for both when set; else the executable's directory for both when it already
// holds a quorvel.ini (a portable copy); else $XDG_CONFIG_HOME/quorvel (~/.config/quorvel) for the
// settings and $XDG_DATA_HOME/quorvel (~/.local/share/quorvel) for the data. A relative XDG value is
// ignored, as the XDG rules say. Both are created on first use and end without a separator.

// What the rule looks at, gathered from the environment and the file system.
struct THomeInputs {
    QString quorvelHome;    // $QUORVEL_HOME
    QString exeDir;         // the executable's directory
    bool exeHasIni = false; // exeDir holds a quorvel.ini
    QString xdgConfigHome;  // $XDG_CONFIG_HOME
    QString xdgDataHome;    // $XDG_DATA_HOME
    QString userHome;       // the user's home directory
};

struct THomeDirectories {
    QString settings;
    QString data;
};

// The rule itself, without touching the file system.
THomeDirectories ResolveHomeDirectories(const THomeInputs& in);
// The inputs of this process.
THomeInputs CurrentHomeInputs();

QString SettingsDirectory();
QString DataDirectory();
// The data directory (kept for the callers of the data files).
inline QString HomeDirectory() {
    return DataDirectory();
}
// Turns a stored relative path with "\" separators into a file-system path below the data directory.
QString HomePath(const QString& relative);
