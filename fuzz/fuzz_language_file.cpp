// Any bytes as a language file: loading never crashes, and every looked-up entry is either the
// file's value (at most 2047 characters), "*error*", or the English text.
#include "config/language.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TLanguageTexts texts;
    texts.LoadLanguageText(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const char* section : kLanguageSections)
        for (int k = 0; k <= 120; ++k) {
            std::string t = texts.Text(section, k, "english");
            if (t.size() > 2047)
                std::abort();
            if (!texts.Has(section, k) && t != "english")
                std::abort();
        }
    return 0;
}
