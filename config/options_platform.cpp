#include "config/options_platform.h"

// The autostart entry and the settings-file writer belong to the settings module; until both are
// part of the build, the dialog reads "not installed" and changes nothing on disk.
#if __has_include("config/autostart.h") && __has_include("config/settings_file.h")
#include "config/autostart.h"
#include "config/settings_file.h"

#include <QCoreApplication>

bool StartWithSystemEntryExists() {
    return IsAutostartEnabled();
}

bool SetStartWithSystemEntry(bool on) {
    return on ? EnableAutostart(QCoreApplication::applicationFilePath()) : DisableAutostart();
}

void WriteOneInstanceKey(bool on) {
    // The file in use: the profile of the command line, else the default one.
    WriteOneInstance(ChooseSettingsFilePath(QCoreApplication::arguments().mid(1)), on);
}
#else
bool StartWithSystemEntryExists() {
    return false;
}
bool SetStartWithSystemEntry(bool) {
    return false;
}
void WriteOneInstanceKey(bool) {}
#endif
