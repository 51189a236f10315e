// Any bytes through the case and cut helpers: no crash, byte positions kept by the case changes,
// cuts of whole characters only, folding an equivalence that agrees with its comparison.
#include "text/casemap.h"
#include "text/text_util.h"
#include "text/utf8.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    const size_t half = size / 2;
    const std::string a = in.substr(0, half), b = in.substr(half);

    const std::string up = UpperCase(in), low = LowerCase(in);
    Check(up.size() == in.size() && low.size() == in.size());
    Check(Utf8Length(up) == Utf8Length(in));
    Check(SameText(in, in));
    Check(SameText(a, b) == SameText(b, a));

    for (const char* mapping : {"rfc1459", "strict-rfc1459", "ascii", "rfc8265"}) {
        Check(SameName(a, b, mapping) == (CaseMapFold(a, mapping) == CaseMapFold(b, mapping)));
        Check(CaseMapFold(CaseMapFold(in, mapping), mapping) == CaseMapFold(in, mapping));
    }

    const size_t length = Utf8Length(in);
    const size_t n = size ? data[0] % (length + 2) : 0;
    const std::string left = Utf8Left(in, n), right = Utf8Right(in, n);
    Check(Utf8Length(left) == std::min(n, length) && Utf8Length(right) == std::min(n, length));
    Check(in.compare(0, left.size(), left) == 0);
    Check(Utf8Length(left) + Utf8Length(in.substr(left.size())) == length); // the cut is at a boundary
    if (IsValidUtf8(in)) {
        Check(IsValidUtf8(left) && IsValidUtf8(right) && IsValidUtf8(up) && IsValidUtf8(low));
        Check(IsValidUtf8(Utf8FitBytes(in, n)));
    }
    const size_t units = Utf16Length(in);
    const size_t at = Utf8OffsetOfUtf16(in, n);
    Check(at <= in.size() && Utf16Position(in, at) <= units);
    return 0;
}
