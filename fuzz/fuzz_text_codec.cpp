// Any bytes through the Qt boundary and the file-reading rule: the result is always well-formed
// UTF-8, and well-formed UTF-8 comes through unchanged.
#include "text/text_codec.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    const bool utf8 = IsWellFormedUtf8(in);
    const std::string viaQt = FromQt(ToQt(in));
    if (!IsWellFormedUtf8(viaQt) || (utf8 && viaQt != in))
        std::abort();
    const std::string read = Utf8OrCp1251(in);
    if (!IsWellFormedUtf8(read))
        std::abort();
    const bool bom = in.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (utf8 && read != (bom ? in.substr(3) : in))
        std::abort();
    if (!utf8 && !bom && read.size() < in.size())
        std::abort(); // read as Windows-1251: one character per byte
    return 0;
}
