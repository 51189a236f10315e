#pragma once
// The menu "Popup Messages": two radio groups over the popup mode and scope keys.
#include "config/settings.h"

#include <array>

struct TPopupMenuItem {
    const char* Name;    // the item's object name
    const char* Caption; // its text
    int Group;           // 0 mode, 1 scope
    bool TSettings::*Key;
};

// In menu order; also the order in which a settings file's true keys are applied at start-up.
extern const std::array<TPopupMenuItem, 8> kPopupMenuItems;
// The items checked before any key is applied: "Tray Minimized Only" and "All Messages".
inline constexpr std::array<int, 2> kPopupMenuDefaults = {2, 4};

// A click on item i: its key becomes true, the other keys of its group false.
void ClickPopupMenuItem(TSettings& settings, int index);
// Start-up: every item whose key is true is clicked, in table order, so the last true key of a
// group wins. Returns the checked item of each group.
std::array<int, 2> LoadPopupMenu(TSettings& settings);
