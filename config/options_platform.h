#pragma once
// The desktop side of two options: starting with the session and writing "OneInstance" at once.
// They forward to the settings-file and autostart modules.

// The autostart entry of the user's session exists.
bool StartWithSystemEntryExists();
// Writes or removes the autostart entry; false when it could not be changed.
bool SetStartWithSystemEntry(bool on);
// Writes "OneInstance" to section "Main" of the settings file in use, keeping every other key.
void WriteOneInstanceKey(bool on);
