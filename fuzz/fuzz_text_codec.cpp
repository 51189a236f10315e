// Any byte string survives the trip to Qt's Unicode and back.
#include "text/text_codec.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    if (FromQt(ToQt(in)) != in)
        std::abort();
    return 0;
}
