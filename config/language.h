#pragma once
// Interface texts: entry `index` (counted from 1) of a section of the loaded language file, or the
// built-in English text when the file has no such entry.
#include <string>

class TLanguageTexts {
public:
    std::string Text(const std::string& section, int index, const std::string& builtin) const;
};
