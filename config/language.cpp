#include "config/language.h"

std::string TLanguageTexts::Text(const std::string&, int, const std::string& builtin) const { return builtin; }
