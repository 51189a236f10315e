/*
 * Turns member entries into list items and keeps the mark in front of each name in step with the
 * marks the item holds, beside small helpers for text, numbers and dates. An item's marks live in
 * its record, in Modes for the classic three and in Marks for others, while its text displays just
 * the highest. MakeMemberItem sets record and text together; SetUserMark changes the record alone,
 * so a refresh has to follow before the text shows it. The refresh functions compare the two
 * through PrefixCurrent and leave items that already agree untouched.
 */
#include "display/chat_windows.h"
#include "protocol/handlers.h"
#include "text/text_codec.h"
#include "text/text_util.h"

#include <QLocale>
#include <QRegularExpression>
#include <cstdio>

// The slot is used as an array index as it stands, so the caller must pass one that lies within
// ActiveColors.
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

// Only one blank is dropped: "a  b" gives " b", so callers that need a clean start trim the result
// themselves.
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
    // Takes the blanks before the field along, so "HH:mm:ss t" becomes "HH:mm:ss"; the trim below
    // covers a field that stood in front.
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    QString text = locale.toString(dt.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                   locale.toString(dt.time(), timeFormat.trimmed());
    return FromQt(text);
}

std::string FormatS(const std::string& fmt, const std::vector<std::string>& args) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
        // A "%s" without an argument left is dropped from the output, and surplus arguments are
        // ignored. Inserted text goes straight to out and is not scanned again, so an argument
        // containing "%s" stays as it is.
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

// On failure value keeps what it held before, since it is written only after all checks have
// passed.
bool TryStrToInt64(std::string_view s, long long& value) {
    size_t i = 0;
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        i = 1;
    }
    // At most 19 digits are let through, leading zeros included. The largest such number,
    // 9999999999999999999, still fits 64 unsigned bits, so the sum below cannot wrap before it is
    // compared with the signed limit.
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

namespace {
// The classic marks keep their places in the mode record: "+" voice, "%" half-operator, "@" operator.
int ModeSlot(char mark) {
    return mark == '+' ? 0 : mark == '%' ? 1 : mark == '@' ? 2 : -1;
}

// Looks where SetUserMark stores the mark: a classic one is a non-zero entry in Modes, another one
// a character in Marks.
bool HasMark(const TUserItem& item, char mark) {
    int slot = ModeSlot(mark);
    return slot >= 0 ? item.Modes[static_cast<size_t>(slot)] != 0
                     : item.Marks.find(mark) != std::string::npos;
}

// The marks a list knows: the server's PREFIX marks, and the classic three whatever it says.
bool IsStatusMark(std::string_view marks, char ch) {
    return ch != 0 && (marks.find(ch) != std::string_view::npos || ModeSlot(ch) >= 0);
}

// The highest mark the item holds, in the server's order; the classic three after the others.
char TopMark(const TUserItem& item, std::string_view marks) {
    // With marks "~&@%+", an item that is operator and voice gives '@', because the first hit in
    // the server's order wins.
    for (char m : marks)
        if (HasMark(item, m))
            return m;
    for (char m : {'@', '%', '+'})
        if (HasMark(item, m))
            return m;
    return 0;
}

std::string BaseNick(const TUserItem& item, std::string_view marks) {
    std::string_view base = item.Text;
    // A text of one character is kept whole even if it is a mark, so the name never becomes empty.
    // Just one mark is removed, as PrefixedText puts no more than one in front.
    if (base.size() > 1 && IsStatusMark(marks, base[0]))
        base.remove_prefix(1);
    return std::string(base);
}

// Rebuilds the text from the record: "+bob" with the operator mark set becomes "@bob", and "+bob"
// with no marks left becomes "bob".
std::string PrefixedText(const TUserItem& item, std::string_view marks) {
    char top = TopMark(item, marks);
    std::string base = BaseNick(item, marks);
    return top ? std::string(1, top) + base : base;
}

// Whether the item text already carries the prefix its marks ask for.
bool PrefixCurrent(const TUserItem& item, std::string_view marks) {
    char mark = TopMark(item, marks);
    char first = item.Text.empty() ? 0 : item.Text[0];
    // A text that starts with a mark must start with the highest one; a bare name is right only
    // when the item holds none. Thus "bob" with voice set is stale, and so is "+bob" after voice
    // was taken.
    return IsStatusMark(marks, first) ? first == mark : mark == 0;
}
} // namespace

// Setting a mark twice or clearing one that is not held changes nothing. The text is left alone,
// so the caller refreshes the prefix afterwards.
void SetUserMark(TUserItem& item, char mark, bool on) {
    int slot = ModeSlot(mark);
    if (slot >= 0) {
        item.Modes[static_cast<size_t>(slot)] = on ? mark : 0;
        return;
    }
    size_t at = item.Marks.find(mark);
    if (on && at == std::string::npos)
        item.Marks.push_back(mark);
    else if (!on && at != std::string::npos)
        item.Marks.erase(at, 1);
}

// "@+bob!b@host" under PREFIX marks "~&@%+" -> text "@bob", operator and voice marks, address "b@host".
TUserItem MakeMemberItem(std::string_view entry, std::string_view marks) {
    TUserItem item;
    size_t i = 0;
    // Stops before the last character, so an entry consisting of marks alone still leaves one
    // character as the name.
    while (i + 1 < entry.size() && IsStatusMark(marks, entry[i]))
        SetUserMark(item, entry[i++], true);
    std::string_view name = entry.substr(i);
    size_t bang = name.find('!');
    if (bang != std::string_view::npos && bang > 0) {
        item.Address = std::string(name.substr(bang + 1));
        name = name.substr(0, bang);
    }
    // The bare name has to be in Text first, because PrefixedText reads it from there to put the
    // highest mark in front.
    item.Text = std::string(name);
    item.Text = PrefixedText(item, marks);
    return item; // the list makes its key
}

void AddUserListItem(TUserList& list, const std::string& text) {
    // The list derives the marks from the first character: "%" half-operator, "+" voice, "@" operator.
    list.Add(text);
}

// An index outside the list gives -1. Otherwise the caller must go on with the returned index, as
// a new text can change the item's place in the sort order.
int RefreshUserPrefix(TUserList& list, int index, std::string_view marks) {
    if (index < 0 || index >= list.Count())
        return -1;
    const TUserItem& item = list.Item(index);
    if (PrefixCurrent(item, marks))
        return index;
    return list.SetText(index, PrefixedText(item, marks));
}

void RefreshUserPrefixes(TUserList& list, std::string_view marks) {
    // A bigger change rebuilds the list in one sort; a few stale items move one by one.
    constexpr size_t kMoveLimit = 16;
    const auto current = list.Items();
    std::vector<const TUserItem*> stale;
    for (const TUserItem& item : current)
        if (!PrefixCurrent(item, marks))
            stale.push_back(&item);
    if (stale.empty())
        return;
    // Up to 16 stale items are moved singly; from 17 on, all items are copied with their new texts
    // and handed over together.
    if (stale.size() > kMoveLimit) {
        std::vector<TUserItem> items;
        items.reserve(current.size());
        for (const TUserItem& item : current) {
            items.push_back(item);
            items.back().Text = PrefixedText(item, marks);
        }
        list.SetItems(std::move(items));
        return;
    }
    // Each index is looked up just before use, since an earlier SetText may have shifted the
    // others. This relies on items keeping their addresses while they move.
    for (const TUserItem* item : stale)
        list.SetText(list.IndexOfItem(item), PrefixedText(*item, marks));
}

void RefreshUserPrefixes(TUserList& list) {
    RefreshUserPrefixes(list, "@%+");
}

bool UserKeyMatches(const std::string& key, const std::string& upperNick) {
    // Comparing lengths first rejects most keys cheaply. In the second case the key has at least
    // one character, so compare may start at position 1; "@ANNA" matches "ANNA" this way.
    return (key.size() == upperNick.size() && key == upperNick) ||
           (key.size() == upperNick.size() + 1 && key.compare(1, std::string::npos, upperNick) == 0);
}

bool UserEntryMatches(const std::string& item, const std::string& nick) {
    // The empty check must come first, because substr(1) throws on an empty view.
    return SameText(item, nick) || (!item.empty() && SameText(std::string_view(item).substr(1), nick));
}

int FindUserEntry(const TUserList& list, const std::string& nick) {
    return list.FindMember(nick);
}

bool IsChannelName(const TConnectionState& state, std::string_view name) {
    return !name.empty() && state.ChanTypes.find(name[0]) != std::string::npos;
}
