#pragma once
// Rules of the Language menu that do not need the menu itself.
#include <functional>
#include <string>
#include <vector>

// The menu caption of a language file: its name without the extension, first character upper
// case, the rest lower case. "RUSSIAN.lng" -> "Russian".
std::string LanguageCaption(const std::string& fileName);

// The start-up choice among the menu's captions: the first one equal to `language` without regard
// to case; else, on a Russian system, the first "RUSSIAN"; else the first "ENGLISH". `click` is
// called for the chosen index; returns that index, or -1 when nothing was clicked.
int ChooseStartupLanguage(const std::vector<std::string>& captions, const std::string& language,
                          bool russianSystem, const std::function<void(int)>& click);
