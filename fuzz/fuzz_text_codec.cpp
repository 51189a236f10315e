// Any bytes through the Qt boundary and the file-reading rule: the result is always well-formed
// UTF-8, and well-formed UTF-8 comes through unchanged.
#include "text/text_codec.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    const bool utf8 = IsWellFormedUtf8(in);
    const bool bom = in.compare(0, 3, "\xEF\xBB\xBF") == 0;
    const std::string withoutBom = bom ? in.substr(3) : in;
    const std::string viaQt = FromQt(ToQt(in));
    if (!IsWellFormedUtf8(viaQt) || (utf8 && viaQt != withoutBom))
        std::abort();
    const std::string read = Utf8OrCp1251(in);
    if (!IsWellFormedUtf8(read) || (utf8 && read != in) || read.size() < in.size())
        std::abort(); // a line keeps every byte; Windows-1251 gives at least one byte per byte
    const std::string file = FileTextToUtf8(in);
    if (!IsWellFormedUtf8(file) || file != Utf8OrCp1251(withoutBom))
        std::abort();
    return 0;
}
