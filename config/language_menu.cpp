/*
 * Turns language file names into menu captions and picks the start-up entry by trying the wanted
 * language, then the fallbacks, against the caption list.
 */
#include "config/language_menu.h"

#include "text/text_util.h"
#include "text/utf8.h"

std::string LanguageCaption(const std::string& fileName) {
    std::string base = fileName;
    // Only the last dot counts: "a.b.lng" gives "A.b".
    size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.erase(dot);
    if (base.empty())
        return base;
    const std::string first = Utf8Left(base, 1);
    // The first character may take several bytes, so the rest starts at first.size(), not at 1.
    return UpperCase(first) + LowerCase(base.substr(first.size()));
}

int ChooseStartupLanguage(const std::vector<std::string>& captions, const std::string& language,
                          bool russianSystem, const std::function<void(int)>& click) {
    auto first = [&](auto&& match) {
        for (size_t i = 0; i < captions.size(); ++i)
            if (match(captions[i]))
                return static_cast<int>(i);
        return -1;
    };
    int chosen = first([&](const std::string& c) { return SameText(c, language); });
    // With captions {"English", "Russian"} and language "German", a Russian system gets 1 and
    // another gets 0.
    if (chosen < 0 && russianSystem)
        chosen = first([](const std::string& c) { return UpperCase(c) == "RUSSIAN"; });
    if (chosen < 0)
        chosen = first([](const std::string& c) { return UpperCase(c) == "ENGLISH"; });
    if (chosen >= 0 && click)
        click(chosen);
    return chosen;
}
