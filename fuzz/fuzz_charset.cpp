// Wire conversions on arbitrary bytes: every received line comes out as well-formed UTF-8 and is
// never dropped, UTF-8 lines pass the default encodings untouched, each table encoding sends one
// byte per character, and Windows-1251 survives the trip through the client's UTF-8.
#include "config/charset.h"
#include "text/text_codec.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

size_t CodePoints(const std::string& utf8) {
    size_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    const bool utf8 = IsWellFormedUtf8(in);
    for (int enc = -1; enc <= 7; ++enc) {
        const std::string inside = DecodeIncomingLine(in, enc);
        if (!IsWellFormedUtf8(inside) || inside.size() < in.size())
            std::abort(); // invalid text inside, or bytes lost
        const std::string wire = EncodeOutgoingLine(inside, enc);
        if ((enc >= 1 && enc <= 4) || enc == 6) {
            if (wire.size() != CodePoints(inside))
                std::abort();
        } else if (wire != inside || (utf8 && inside != in)) {
            std::abort();
        }
        // Whatever the client holds, even bytes that are not UTF-8, can be sent.
        EncodeOutgoingLine(in, enc);
    }
    if (EncodeOutgoingLine(DecodeIncomingLine(in, 6), 6) != in)
        std::abort();
    return 0;
}
