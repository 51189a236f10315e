#pragma once
// The DCC wire format: address numbers, the four CTCP lines, acknowledgements and the rules for file
// names in both directions. Pure functions over bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// "200.1.1.1" -> "3355508993"; empty when the text is not a dotted IPv4 address.
std::string AddressToNumber(const std::string& dotted);
// 3232235525 -> "192.168.0.5"; only the low 32 bits count, so -1062731771 gives the same.
std::string NumberToAddress(int64_t number);
// The text itself when it fits in maxLength characters (not bytes), else its head (maxLength / 2 - 3
// characters),
// "....", and its tail (maxLength / 2 characters).
std::string ShortenText(const std::string& text, int maxLength);

// Digits, bytes 0x41..0xFC and ! # $ % & ( ) - . stay, anything else becomes '_'.
std::string SanitizeOfferedName(const std::string& name);
// The name a file is offered under: "/home/me/my file.txt" -> "my_file.txt".
std::string OfferedFileName(const std::string& path);
// What follows the last '\', '/' or ':' of an offered name: "..\..\x.exe" -> "x.exe". Names that
// would still step out of or stand for a directory ("", ".", "..") give an empty result.
std::string ReceivedFileName(const std::string& offered);

// The home directory holds the client's own settings profiles (*.ini), language files (*.lng) and
// possibly the program itself: a name a peer must not create or extend there. "Quorvel.INI" -> true.
bool IsClientFileName(const std::string& name, const std::string& programName);

std::string OfferNoticeLine(const std::string& nick, const std::string& name, const std::string& dotted,
                            const std::string& port, int64_t size);
std::string OfferLine(const std::string& nick, const std::string& name, const std::string& number,
                      const std::string& port, int64_t size);
std::string ResumeLine(const std::string& nick, const std::string& file, const std::string& port,
                       int64_t position);
std::string AcceptLine(const std::string& nick, const std::string& file, const std::string& port,
                       const std::string& position);

// The acknowledgement: the bytes held, four bytes, most significant first. 300 -> 00 00 01 2C.
std::string EncodeAck(uint32_t held);

// round(part * 100 / whole), 0 when whole is not above 0.
int Percent(int64_t part, int64_t whole);

// The largest size or position a DCC line can carry: 32 bits unsigned.
inline constexpr int64_t kMaxDccSize = 4294967295LL;

// The checked fields of an offer (file, address, port, size, nick). A size of 2^32 or more, a
// negative or non-numeric field, a port outside 1..65535 or a field count other than five gives
// nothing.
struct TDccOfferFields {
    std::string File;
    int64_t Address = 0;
    int Port = 0;
    int64_t Size = 0;
    std::string Nick;
};
std::optional<TDccOfferFields> CheckOffer(const std::vector<std::string>& fields);

// The checked fields of a resume request or acceptance (file, port, position, ..., nick).
struct TDccReplyFields {
    std::string File;
    int Port = 0;
    int64_t Position = 0;
    std::string Nick;
};
std::optional<TDccReplyFields> CheckReply(const std::vector<std::string>& fields);
