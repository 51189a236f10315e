#include "app/startup.h"

#include "config/settings_file.h"

QString DefaultSettingsFile() { return DefaultSettingsFilePath(); }

bool ReadOneInstanceAtStart() { return ReadOneInstance(DefaultSettingsFilePath()); }
