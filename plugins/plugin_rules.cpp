/*
 * Turns file names into plugin list entries without touching the disk. PluginNamesFromFiles
 * filters and sorts a raw listing, and ReconcilePluginList compares that result with the current
 * list by position, so both sides are expected in the same sorted order. The short-string pair
 * converts text to and from plugin call buffers. Nothing here keeps state between calls.
 */
#include "plugins/plugin_rules.h"

#include "text/text_util.h"
#include "text/utf8.h"

#include <algorithm>
#include <cstring>

TShortString ToShortString(const std::string& text) {
    TShortString b{};
    // 255 bytes at most, and never the first bytes of a character without the rest.
    const std::string fitted = Utf8FitBytes(text, 255);
    b[0] = static_cast<unsigned char>(fitted.size());
    std::memcpy(b.data() + 1, fitted.data(), fitted.size());
    return b;
}

std::string FromShortString(const TShortString& buffer) {
    // The length byte alone sets the end, so a NUL inside the text survives, and its maximum of
    // 255 keeps the read inside the buffer.
    return std::string(reinterpret_cast<const char*>(buffer.data() + 1), buffer[0]);
}

namespace {
bool EndsWithSuffix(const std::string& upper) {
    const size_t n = std::strlen(kPluginSuffix);
    // The size test comes first because the unsigned subtraction would wrap for a shorter name.
    return upper.size() >= n && upper.compare(upper.size() - n, n, kPluginSuffix) == 0;
}
} // namespace

bool IsSafePluginFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    // The explicit count of 3 puts the NUL into the search set; without it the string would end
    // before that byte.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool IsPluginFileName(const std::string& name) {
    const std::string upper = UpperCase(name);
    // The sound library's own shared object may sit next to the plugins; it is never one.
    if (upper == "BASS.SO" || upper == "LIBBASS.SO")
        return false;
    return upper.size() > std::strlen(kPluginSuffix) && EndsWithSuffix(upper) && IsSafePluginFileName(name);
}

std::vector<std::string> PluginNamesFromFiles(const std::vector<std::string>& files) {
    // The upper-cased key comes first in each pair, so it decides the sort and the original
    // spelling travels along.
    std::vector<std::pair<std::string, std::string>> keyed;
    for (const auto& f : files)
        if (IsPluginFileName(f))
            keyed.emplace_back(UpperCase(f), f);
    // Equal upper-cased names keep a fixed order by their original bytes.
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> names;
    names.reserve(keyed.size());
    for (auto& k : keyed)
        names.push_back(std::move(k.second));
    return names;
}

std::vector<TListEdit> ReconcilePluginList(const std::vector<std::string>& list,
                                           const std::vector<std::string>& names) {
    std::vector<TListEdit> edits;
    if (list.empty()) {
        for (size_t i = 0; i < names.size(); ++i)
            edits.push_back({TListEdit::Append, static_cast<int>(i), names[i]});
        return edits;
    }
    if (names.size() == list.size())
        return edits;
    // A working copy takes each edit at once, so every index fits the list as the caller will find
    // it at that step.
    std::vector<std::string> cur = list;
    if (names.size() < cur.size()) {
        size_t i = 0;
        while (i < cur.size()) {
            if (i < names.size() && SameText(cur[i], names[i])) {
                edits.push_back({TListEdit::Keep, static_cast<int>(i), {}});
                ++i;
            } else {
                // The index stays put, as the next entry moves into this place: {"a.so", "b.so",
                // "c.so"} against {"a.so", "c.so"} gives Keep 0, Remove 1, Keep 1.
                edits.push_back({TListEdit::Remove, static_cast<int>(i), {}});
                cur.erase(cur.begin() + static_cast<long>(i));
            }
        }
        return edits;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (i >= cur.size()) {
            edits.push_back({TListEdit::Append, static_cast<int>(i), names[i]});
            cur.push_back(names[i]);
        } else if (!SameText(cur[i], names[i])) {
            edits.push_back({TListEdit::Insert, static_cast<int>(i), names[i]});
            cur.insert(cur.begin() + static_cast<long>(i), names[i]);
        } else {
            edits.push_back({TListEdit::Keep, static_cast<int>(i), {}});
        }
    }
    return edits;
}

std::string PluginShortcutText(int index) {
    if (index < 0 || index > 8)
        return {};
    return "Ctrl+" + std::to_string(index + 1);
}

std::string PluginNameWithSuffix(const std::string& name) {
    std::string n = Trim(name);
    const size_t k = std::strlen(kPluginSuffix);
    // The length test guards substr against a wrapped start position. A blank name becomes ".so",
    // which IsPluginFileName refuses.
    if (n.size() < k || UpperCase(n.substr(n.size() - k)) != kPluginSuffix)
        n += ".so";
    return n;
}
