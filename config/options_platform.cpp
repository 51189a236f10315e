#include "config/options_platform.h"

// Placeholders until the autostart entry and the settings-file writer are in place: the dialog
// reads "not installed" and changes nothing on disk.
bool StartWithSystemEntryExists() { return false; }
bool SetStartWithSystemEntry(bool) { return false; }
void WriteOneInstanceKey(bool) {}
