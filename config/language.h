#pragma once
// Interface texts: entry `index` (counted from 1) of a section of the loaded language file, or the
// built-in English text when the file has no such entry.
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The sections of a language file, in the order they are read.
inline constexpr const char* kLanguageSections[] = {"Main",   "NamePopup",   "ChannelPopup", "Text",
                                                    "Hints",  "Cmd",         "Options",      "Multiline",
                                                    "Colors", "SendReceive", "Other"};
inline constexpr int kLanguageSectionCount = 11;

// What an entry inside a section's count reads as when its key is missing.
inline constexpr const char* kMissingLanguageEntry = "*error*";

class TLanguageTexts {
public:
    TLanguageTexts();

    // The entry when `section` holds key `index`, else `builtin`.
    std::string Text(const std::string& section, int index, const std::string& builtin) const;
    // Number of entries of a section (its "Count"); 0 for an unknown section.
    int Count(const std::string& section) const;
    // True when Text(section, index, ...) would come from the section rather than the fallback.
    bool Has(const std::string& section, int index) const;

    // Reads all sections from `fileName` in the home directory (looked up without regard to case)
    // and says whether the file is usable. The section lists are replaced even when it is not.
    bool LoadLanguageFile(const std::string& fileName);
    // The same over the file's bytes.
    bool LoadLanguageText(std::string_view bytes);

    // The caption of the ticked Language menu item; empty while none is ticked.
    std::string TickedCaption;

private:
    struct TSection {
        int count = 0;
        std::map<std::string, std::string> entries; // upper-cased key -> value, only the keys present
    };
    const TSection* Find(const std::string& section) const;
    bool Usable() const;

    TSection m_sections[kLanguageSectionCount];
};

// The usable-file rule over section counts (indexed like kLanguageSections).
bool LanguageSectionsUsable(const int (&counts)[kLanguageSectionCount]);
