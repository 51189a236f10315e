/*
 * Translates between the values of a DCC transfer and their text on the wire. The line builders
 * join their arguments as given, so addresses and names must already have their wire form, which
 * AddressToNumber and OfferedFileName produce. In the other direction CheckOffer and CheckReply
 * take fields that are already split and return either a complete structure or nothing, sharing
 * the number and port parsers below. No function keeps state, so calls need no particular order.
 */
#include "transfer/dcc_format.h"

#include "text/text_util.h"
#include "text/utf8.h"

#include <algorithm>
#include <cmath>

std::string AddressToNumber(const std::string& dotted) {
    uint32_t value = 0;
    int parts = 0;
    size_t i = 0;
    while (parts < 4) {
        size_t start = i;
        uint32_t byte = 0;
        // At most three digits are taken, so byte cannot overflow; a fourth digit then fails the
        // test for the dot, or the end test after the last part.
        while (i < dotted.size() && dotted[i] >= '0' && dotted[i] <= '9' && i - start < 3)
            byte = byte * 10 + (dotted[i++] - '0');
        if (i == start || byte > 255)
            return {};
        value = (value << 8) | byte;
        ++parts;
        if (parts < 4) {
            if (i >= dotted.size() || dotted[i] != '.')
                return {};
            ++i;
        }
    }
    if (i != dotted.size())
        return {};
    return std::to_string(value);
}

std::string NumberToAddress(int64_t number) {
    auto v = static_cast<uint32_t>(number & 0xFFFFFFFFLL);
    return std::to_string(v >> 24) + "." + std::to_string((v >> 16) & 255) + "." +
           std::to_string((v >> 8) & 255) + "." + std::to_string(v & 255);
}

std::string ShortenText(const std::string& text, int maxLength) {
    // A negative limit gives just the dots, whatever the text; it must be caught before the cast
    // to size_t makes it a huge limit.
    if (maxLength < 0 || Utf8Length(text) <= static_cast<size_t>(maxLength))
        return maxLength < 0 ? std::string("....") : text;
    // Below 6 the difference is negative, and as a size_t it would keep the entire text as the
    // head, hence the floor of 0.
    const int head = std::max(0, maxLength / 2 - 3);
    return Utf8Left(text, static_cast<size_t>(head)) + "...." +
           Utf8Right(text, static_cast<size_t>(maxLength / 2));
}

// Offered names follow the same file-name rule as log names.
std::string SanitizeOfferedName(const std::string& name) {
    return SanitizeFileName(name);
}

std::string OfferedFileName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return SanitizeOfferedName(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string ReceivedFileName(const std::string& offered) {
    // A peer may use another system's separators, so all three are cut here, while OfferedFileName
    // splits local paths at '/' alone.
    size_t cut = offered.find_last_of("\\/:");
    std::string name = cut == std::string::npos ? offered : offered.substr(cut + 1);
    if (name.empty() || name == "." || name == "..")
        return {};
    return name;
}

bool IsClientFileName(const std::string& name, const std::string& programName) {
    auto endsWith = [&](const char* suffix) {
        const size_t n = std::char_traits<char>::length(suffix);
        // The length test comes first because name.size() - n would wrap around for a name shorter
        // than the suffix.
        return name.size() >= n && SameText(name.substr(name.size() - n), suffix);
    };
    // The suffixes match in any case, the program name only exactly. An empty programName is
    // skipped, or it would match an empty name.
    return endsWith(".ini") || endsWith(".lng") || (!programName.empty() && name == programName);
}

std::string OfferNoticeLine(const std::string& nick, const std::string& name, const std::string& dotted,
                            const std::string& port, int64_t size) {
    return "NOTICE " + nick + " :DCC SEND FILE=" + name + " HOST=" + dotted + ":" + port +
           " SIZE=" + std::to_string(size);
}

std::string OfferLine(const std::string& nick, const std::string& name, const std::string& number,
                      const std::string& port, int64_t size) {
    // The literal is split after \x01 because a hex escape swallows every hex digit that follows:
    // the D and both Cs of "DCC" would become part of it.
    return "PRIVMSG " + nick +
           " :\x01"
           "DCC SEND " +
           name + " " + number + " " + port + " " + std::to_string(size) + "\x01";
}

std::string ResumeLine(const std::string& nick, const std::string& file, const std::string& port,
                       int64_t position) {
    return "PRIVMSG " + nick +
           " :\x01"
           "DCC RESUME " +
           file + " " + port + " " + std::to_string(position) + "\x01";
}

// The position is text here and goes into the line unchanged, whereas ResumeLine formats a number.
std::string AcceptLine(const std::string& nick, const std::string& file, const std::string& port,
                       const std::string& position) {
    return "PRIVMSG " + nick +
           " :\x01"
           "DCC ACCEPT " +
           file + " " + port + " " + position + "\x01";
}

// Shifts fix the byte order on the wire whatever the byte order of the host.
std::string EncodeAck(uint32_t held) {
    std::string out(4, '\0');
    out[0] = static_cast<char>(held >> 24);
    out[1] = static_cast<char>((held >> 16) & 255);
    out[2] = static_cast<char>((held >> 8) & 255);
    out[3] = static_cast<char>(held & 255);
    return out;
}

int Percent(int64_t part, int64_t whole) {
    if (whole <= 0)
        return 0;
    // Multiplying as double avoids overflowing 64 bits for large sizes. Halves round away from
    // zero, so 199 of 200 (99.5) already gives 100; a result of 100 does not prove completion.
    return static_cast<int>(std::llround(static_cast<double>(part) * 100.0 / static_cast<double>(whole)));
}

namespace {

// A plain decimal (optional '-') that fits in 64 bits.
bool ParseDecimal(const std::string& text, int64_t& out) {
    size_t i = 0;
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        i = 1;
    }
    // Eighteen digits always fit in 64 bits, so the loop needs no overflow check; leading zeros
    // count towards the limit. An empty text or a lone "-" fails here too.
    if (i >= text.size() || text.size() - i > 18)
        return false;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    out = negative ? -value : value;
    return true;
}

bool ParsePort(const std::string& text, int& port) {
    int value = 0;
    // TryStrToInt also reads hexadecimal, so "0x50" is port 80. On failure port keeps its old
    // value.
    if (!TryStrToInt(text, value) || value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}

} // namespace

std::optional<TDccOfferFields> CheckOffer(const std::vector<std::string>& fields) {
    if (fields.size() != 5)
        return std::nullopt;
    TDccOfferFields f;
    f.File = fields[0];
    // The address comes either as the unsigned number or as its signed 32-bit reading.
    if (!ParseDecimal(fields[1], f.Address) || f.Address < -2147483648LL || f.Address > 4294967295LL)
        return std::nullopt;
    if (!ParsePort(fields[2], f.Port))
        return std::nullopt;
    // Sizes are 32-bit unsigned on the wire: up to 4 GiB - 1 (the acknowledgements count no further).
    if (!ParseDecimal(fields[3], f.Size) || f.Size < 0 || f.Size > kMaxDccSize)
        return std::nullopt;
    f.Nick = fields[4];
    // Both names are required, so a caller holding a result need not test them for being empty.
    if (f.File.empty() || f.Nick.empty())
        return std::nullopt;
    return f;
}

std::optional<TDccReplyFields> CheckReply(const std::vector<std::string>& fields) {
    // file, port, position, then (after any further fields a client may add) the sender's nick.
    if (fields.size() < 4)
        return std::nullopt;
    TDccReplyFields f;
    f.File = fields[0];
    if (!ParsePort(fields[1], f.Port))
        return std::nullopt;
    if (!ParseDecimal(fields[2], f.Position) || f.Position < 0 || f.Position > kMaxDccSize)
        return std::nullopt;
    // With four fields this is fields[3]; with six it is fields[5], and the two between are
    // ignored.
    f.Nick = fields.back();
    return f;
}
