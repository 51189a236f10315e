// Wire conversions on arbitrary bytes: tables keep the length, UTF-8 decoding either converts the
// whole line or returns it unchanged, and Windows-1251 text survives a trip through UTF-8.
#include "config/charset.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    for (int enc = 0; enc <= 4; ++enc) {
        if (DecodeIncomingLine(in, enc).size() != in.size() ||
            EncodeOutgoingLine(in, enc).size() != in.size())
            std::abort();
    }
    std::string decoded = DecodeIncomingLine(in, 5);
    if (decoded != in && decoded.size() >= in.size() && !in.empty())
        std::abort(); // a converted UTF-8 line is always shorter than its bytes
    if (DecodeIncomingLine(EncodeOutgoingLine(in, 5), 5) != in)
        std::abort();
    return 0;
}
