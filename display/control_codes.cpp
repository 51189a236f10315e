#include "display/control_codes.h"

namespace {

bool IsKept(unsigned char c) {
    return c >= 0x20 || c == kCodeBold || c == kCodeColor || c == kCodePlain || c == kCodeReverse ||
           c == kCodeUnderline;
}

bool IsDigit(std::string_view s, size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; }

// Reads one or two digits at i (the first is known to be a digit); 99 means "not set".
int8_t ReadNumber(std::string_view s, size_t& i) {
    int value = s[i] - '0';
    ++i;
    if (IsDigit(s, i)) {
        value = value * 10 + (s[i] - '0');
        ++i;
    }
    return value == 99 ? int8_t(-1) : static_cast<int8_t>(value);
}

} // namespace

std::string ParseControlCodes(std::string_view text, TLineAttributes& attributes) {
    // Unknown control bytes go first, so a digit behind one of them still belongs to a colour code.
    std::string filtered;
    filtered.reserve(text.size());
    for (char c : text)
        if (IsKept(static_cast<unsigned char>(c)))
            filtered.push_back(c);

    std::string plain;
    plain.reserve(filtered.size());
    attributes.clear();
    attributes.reserve(filtered.size() + 1);
    TCharAttributes state;
    std::string_view s(filtered);
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        switch (c) {
        case kCodeBold: state.Bold = !state.Bold; ++i; break;
        case kCodePlain: state.Plain = !state.Plain; ++i; break;
        case kCodeReverse: state.Reverse = !state.Reverse; ++i; break;
        case kCodeUnderline: state.Underline = !state.Underline; ++i; break;
        case kCodeColor:
            ++i;
            if (!IsDigit(s, i)) {
                state.Coloured = false;
                break;
            }
            state.Coloured = true;
            state.Foreground = ReadNumber(s, i);
            if (i < s.size() && s[i] == ',' && IsDigit(s, i + 1)) {
                ++i;
                state.Background = ReadNumber(s, i);
            }
            break;
        default:
            plain.push_back(c);
            attributes.push_back(state);
            ++i;
        }
    }
    attributes.push_back(state);
    return plain;
}
