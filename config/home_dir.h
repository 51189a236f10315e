#pragma once
#include <QString>

// The client's home directory (settings file, Logs, Plugins, language files, received files):
// $QUORVEL_HOME when set, else the executable's directory when writable, else
// $XDG_DATA_HOME/quorvel (created on first use). Always ends without a separator.
QString HomeDirectory();
// Turns a stored relative path with "\" separators into a file-system path below the home directory.
QString HomePath(const QString& relative);
