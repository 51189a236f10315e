/*
 * Keeps eight boolean settings keys, reached through member pointers, down to at most one true key
 * in each of two groups. A click is given as a table index; loading at start-up replays the stored
 * true keys as clicks, so conflicting keys in a settings file are settled in the settings
 * themselves.
 */
#include "notify/popup_menu.h"

const std::array<TPopupMenuItem, 8> kPopupMenuItems = {{
    {"Never1", "Never", 0, &TSettings::PopupNever},
    {"Always1", "Popup Always", 0, &TSettings::PopupAlways},
    {"ray1", "Tray Minimized Only", 0, &TSettings::PopupTrayOnly},
    {"Ifnofocus1", "Tray Minimized Or No Focus", 0, &TSettings::PopupNoFocus},
    {"Allmessages1", "All Messages", 1, &TSettings::PopupAll},
    {"Activechannelonly1", "Active Channel Only", 1, &TSettings::PopupActive},
    {"Inactivechannelonly1", "Inactive Channel(s) Only", 1, &TSettings::PopupInactive},
    {"PrivateOnly1", "Private Only", 1, &TSettings::PopupPrivateOnly},
}};

void ClickPopupMenuItem(TSettings& settings, int index) {
    if (index < 0 || index >= static_cast<int>(kPopupMenuItems.size()))
        return;
    const int group = kPopupMenuItems[index].Group;
    for (int i = 0; i < static_cast<int>(kPopupMenuItems.size()); ++i)
        if (kPopupMenuItems[i].Group == group)
            settings.*kPopupMenuItems[i].Key = (i == index);
}

std::array<int, 2> LoadPopupMenu(TSettings& settings) {
    // A group without a true key keeps this default mark, while its keys stay false.
    std::array<int, 2> checked = kPopupMenuDefaults;
    // The keys are read before any click clears the others of its group.
    std::array<bool, kPopupMenuItems.size()> on{};
    for (size_t i = 0; i < on.size(); ++i)
        on[i] = settings.*kPopupMenuItems[i].Key;
    for (int i = 0; i < static_cast<int>(kPopupMenuItems.size()); ++i) {
        if (on[i]) {
            // With keys 0 and 2 both true, click 0 clears key 2, but its saved flag still leads to
            // click 2, so checked[0] ends as 2.
            ClickPopupMenuItem(settings, i);
            checked[kPopupMenuItems[i].Group] = i;
        }
    }
    return checked;
}
