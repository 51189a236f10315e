#include "config/options_rules.h"

#include "app/home_dir.h"
#include "config/settings.h"
#include "config/text_codec.h"
#include "config/text_util.h"

#include <QDir>
#include <QFileInfo>

std::string ServerListEntry(const std::string& edit) {
    return NormalizeServerAddress(TrimLeft(edit));
}

std::string ChannelListEntry(const std::string& edit) {
    std::string t = TrimLeft(edit);
    if (!t.empty() && !StartsWithChannelChar(t))
        t.insert(0, "#");
    return t;
}

std::string PlainListEntry(const std::string& edit) {
    return TrimLeft(edit);
}

bool RemovalAllowed(int count, bool keepsLastEntry) {
    return count > (keepsLastEntry ? 1 : 0);
}

int SelectionAfterRemoval(int removed, int countAfter) {
    if (countAfter <= 0)
        return -1;
    return removed < countAfter ? removed : countAfter - 1;
}

std::string CaptionNumberEdit(const std::string& edit) {
    int v;
    if (!TryStrToInt(edit, v) || edit == "-1")
        return {};
    return edit;
}

std::string FillCaption(const std::string& pattern, const std::string& value) {
    std::string out = pattern;
    size_t p = out.find("%s");
    if (p != std::string::npos)
        out.replace(p, 2, value);
    return out;
}

int EditNumber(const std::string& edit, int fallback, bool zeroFallsBack) {
    int v;
    if (!TryStrToInt(edit, v) || (zeroFallsBack && v == 0))
        return fallback;
    return v;
}

std::string ShortSoundPath(const std::string& path) {
    if (path.size() <= 60)
        return path;
    return path.substr(0, 27) + "...." + path.substr(path.size() - 30);
}

std::string SanitizeDirectoryValue(const std::string& value, bool dropDots) {
    std::string v = Trim(value);
    while (!v.empty() && (v.back() == '\\' || v.back() == '/' || (dropDots && v.back() == '.')))
        v.pop_back();
    if (v.empty())
        return v;
    for (char& ch : v) {
        unsigned char c = static_cast<unsigned char>(ch);
        bool keep = (c >= '0' && c <= '9') || (c >= 65 && c <= 252) ||
                    std::string_view("!#$%&()-.").find(ch) != std::string_view::npos;
        if (!keep)
            ch = '_';
    }
    // ".." cannot climb out of the home directory.
    std::string out;
    size_t start = 0;
    while (start <= v.size()) {
        size_t end = v.find('\\', start);
        if (end == std::string::npos)
            end = v.size();
        std::string part = v.substr(start, end - start);
        if (part == "." || part == "..")
            part = std::string(part.size(), '_');
        out += part;
        if (end < v.size())
            out += '\\';
        start = end + 1;
    }
    return out + "\\";
}

std::string PrepareDirectorySetting(const std::string& value, bool dropDots) {
    std::string v = SanitizeDirectoryValue(value, dropDots);
    if (v.empty())
        return v;
    QString dir = HomePath(ToQt(v));
    if (QFileInfo(dir).isDir())
        return v;
    return QDir().mkdir(dir) ? v : std::string();
}
