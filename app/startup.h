#pragma once
#include <QString>
#include <QStringList>

// "OneInstance" of section Main in the default settings file, read before the main window exists;
// true when the file or the key is missing.
bool ReadOneInstanceAtStart();
