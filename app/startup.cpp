/*
 * Answers from the default settings file's path alone, needing no client or window.
 */
#include "app/startup.h"

#include "config/settings_file.h"

bool ReadOneInstanceAtStart() {
    return ReadOneInstance(DefaultSettingsFilePath());
}
