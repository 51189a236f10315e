#pragma once
// The built-in English texts of the main window's elements that a language file replaces, by
// section and entry number. The language menu code finds menu items and toolbar hints by these
// texts, so every subsystem's menu item is translated without registering itself.
#include <string_view>

enum class TLanguageElement {
    MenuCaption, // caption of a menu or menu item
    ToolHint,    // hint of a toolbar button
    Message,     // a question or a word looked up where it is produced
};

struct TLanguageEntry {
    const char* section;
    int index;
    const char* english;
    TLanguageElement kind;
};

// Main 1..73, Hints 1..30, NamePopup 1..23, ChannelPopup 1..5.
extern const TLanguageEntry kLanguageEntries[];
extern const int kLanguageEntryCount;

// The English text of an entry, or nullptr.
const char* LanguageEnglish(std::string_view section, int index);
