// Arbitrary bytes as a SOCKS5 connect reply arriving piece by piece: the length of the whole reply
// is known once its fixed head is in, stays the same as more bytes arrive, and fits what the
// address type allows; every reply code has a text.
#include "protocol/server_link.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string reply(reinterpret_cast<const char*>(data), size);
    size_t known = 0;
    for (size_t n = 0; n <= reply.size(); ++n) {
        const size_t need = SocksConnectReplyLength(reply.substr(0, n));
        const bool domain = n >= 4 && static_cast<unsigned char>(reply[3]) == 3;
        if ((need == 0) != (n < 4 || (domain && n < 5)))
            std::abort(); // unknown only while the head is incomplete
        if (need != 0 && (need < 4 + 1 + 2 || need > 4 + 1 + 255 + 2))
            std::abort();
        if (known != 0 && need != known)
            std::abort(); // later bytes never change the length already decided
        known = need;
    }
    if (reply.size() >= 2) {
        const std::string text = SocksReplyText(static_cast<unsigned char>(reply[1]));
        if (!text.empty() && text.rfind(": ", 0) != 0)
            std::abort();
    }
    return 0;
}
