// Arbitrary text as the fields of a DCC RESUME or ACCEPT (file, port, position, ..., then the
// sender's nick): an accepted reply has a port and position in range, and the RESUME and ACCEPT
// lines the client writes for it read back to the same port and position.
#include "dcc_fields.h"
#include "transfer/dcc_format.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void ExpectSame(const std::string& argument, const std::string& nick, const TDccReplyFields& want) {
    std::vector<std::string> fields = BlankFields(argument);
    fields.push_back(nick);
    const auto back = CheckReply(fields);
    if (!back || back->File != want.File || back->Port != want.Port || back->Position != want.Position ||
        back->Nick != want.Nick)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> fields =
        BlankFields(std::string(reinterpret_cast<const char*>(data), size));
    const auto reply = CheckReply(fields);
    if (!reply)
        return 0;
    if (fields.size() < 4 || reply->File != fields[0] || reply->Nick != fields.back())
        std::abort();
    if (reply->Port < 1 || reply->Port > 65535 || reply->Position < 0 || reply->Position > 4294967295LL)
        std::abort();
    if (reply->File.find('\x01') == std::string::npos) {
        ExpectSame(DccArgument(ResumeLine(reply->Nick, reply->File, fields[1], reply->Position), "RESUME"),
                   reply->Nick, *reply);
        ExpectSame(
            DccArgument(AcceptLine(reply->Nick, reply->File, fields[1], std::to_string(reply->Position)),
                        "ACCEPT"),
            reply->Nick, *reply);
    }
    return 0;
}
