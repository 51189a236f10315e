#include "display/chat_windows.h"
#include "protocol/handlers.h"
#include "text/text_codec.h"
#include "text/text_util.h"

#include <QLocale>
#include <QRegularExpression>
#include <cstdio>

std::string ColorTag(const TSettings& settings, int slot) {
    return ":" + settings.ActiveColors[static_cast<size_t>(slot)] + ":";
}

std::string RemoveLeadingColon(std::string s) {
    if (!s.empty() && s[0] == ':')
        s.erase(0, 1);
    return s;
}

std::string CleanNick(const std::string& nick) {
    return RemoveLeadingColon(Trim(nick));
}

std::string FirstWord(const std::string& s) {
    size_t p = s.find(' ');
    return p == std::string::npos ? s : s.substr(0, p);
}

std::string AfterFirstWord(const std::string& s) {
    size_t p = s.find(' ');
    return p == std::string::npos ? std::string() : s.substr(p + 1);
}

std::string FormatSeconds(double seconds) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", seconds);
    return buf;
}

std::string FormatDateTime(const QDateTime& dt) {
    QLocale locale = QLocale::system();
    // Qt's long time format may carry a time-zone field; the texts shown here are wall-clock times.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    QString text = locale.toString(dt.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                   locale.toString(dt.time(), timeFormat.trimmed());
    return FromQt(text);
}

std::string FormatS(const std::string& fmt, const std::vector<std::string>& args) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] == '%' && i + 1 < fmt.size() && fmt[i + 1] == 's') {
            if (next < args.size())
                out += args[next++];
            ++i;
        } else {
            out.push_back(fmt[i]);
        }
    }
    return out;
}

bool TryStrToInt64(std::string_view s, long long& value) {
    size_t i = 0;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        i = 1;
    }
    if (i >= s.size() || s.size() - i > 19)
        return false;
    unsigned long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + static_cast<unsigned>(s[i] - '0');
    }
    if (v > 9223372036854775807ULL)
        return false;
    value = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    return true;
}

// --- user lists ---

void AddUserListItem(TUserList& list, const std::string& text) {
    // The list derives the marks from the first character: "%" half-operator, "+" voice, "@" operator.
    list.Add(text);
}

namespace {
std::string PrefixedText(const TUserItem& item) {
    std::string_view base = item.Text;
    if (!base.empty() && (base[0] == '@' || base[0] == '%' || base[0] == '+'))
        base.remove_prefix(1);
    const char* mark = item.Modes[2] ? "@" : item.Modes[1] ? "%" : item.Modes[0] ? "+" : "";
    return mark + std::string(base);
}
} // namespace

// Whether the item text already carries the prefix its marks ask for.
static bool PrefixCurrent(const TUserItem& item) {
    char mark = item.Modes[2] ? '@' : item.Modes[1] ? '%' : item.Modes[0] ? '+' : 0;
    char first = item.Text.empty() ? 0 : item.Text[0];
    bool hasStatus = first == '@' || first == '%' || first == '+';
    return hasStatus ? first == mark : mark == 0;
}

void RefreshUserPrefixes(TUserList& list) {
    // Most calls change nothing or one member (a join or a mode in a big channel): only the items
    // whose prefix is stale move; a bigger change rebuilds the list in one sort.
    constexpr size_t kMoveLimit = 16;
    const auto& current = list.Items();
    std::vector<size_t> stale;
    for (size_t i = 0; i < current.size(); ++i)
        if (!PrefixCurrent(current[i]))
            stale.push_back(i);
    if (stale.empty())
        return;
    if (stale.size() > kMoveLimit) {
        std::vector<TUserItem> items = current;
        for (size_t i : stale) {
            items[i].Text = PrefixedText(items[i]);
            items[i].Key = UpperCase(items[i].Text);
        }
        list.SetItems(std::move(items));
        return;
    }
    std::vector<TUserItem> moved;
    for (auto it = stale.rbegin(); it != stale.rend(); ++it) {
        moved.push_back(list.Item(static_cast<int>(*it)));
        list.Delete(static_cast<int>(*it));
    }
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        int at = list.Add(PrefixedText(*it));
        list.Item(at).Modes = it->Modes; // the record stays, whatever the new first character says
    }
}

bool UserKeyMatches(const std::string& key, const std::string& upperNick) {
    return (key.size() == upperNick.size() && key == upperNick) ||
           (key.size() == upperNick.size() + 1 && key.compare(1, std::string::npos, upperNick) == 0);
}

bool UserEntryMatches(const std::string& item, const std::string& nick) {
    return SameText(item, nick) || (!item.empty() && SameText(std::string_view(item).substr(1), nick));
}

int FindUserEntry(const TUserList& list, const std::string& nick) {
    // Upper-cased keys are kept with the items, so one pass compares lengths first and bytes rarely.
    std::string upper = list.KeyOf(nick);
    const auto& items = list.Items();
    for (size_t i = 0; i < items.size(); ++i)
        if (UserKeyMatches(items[i].Key, upper))
            return static_cast<int>(i);
    return -1;
}
