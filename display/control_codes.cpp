#include "display/control_codes.h"

namespace {

bool IsKept(unsigned char c) {
    return c >= 0x20 || c == kCodeBold || c == kCodeColor || c == kCodePlain || c == kCodeReverse ||
           c == kCodeUnderline;
}

bool IsDigit(std::string_view s, size_t i) {
    return i < s.size() && s[i] >= '0' && s[i] <= '9';
}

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

const TCharAttributes& TLineAttributes::At(size_t at) const {
    // The run holding `at` is the last one that starts at or before it.
    size_t lo = 0, hi = m_runs.size();
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (m_runs[mid].Start <= at)
            lo = mid;
        else
            hi = mid;
    }
    return m_runs[lo].Attributes;
}

void TLineAttributes::Append(size_t count, const TCharAttributes& a) {
    if (count == 0)
        return;
    if (!m_runs.empty() && m_runs.back().Attributes == a)
        m_runs.back().Length += count;
    else
        m_runs.push_back({m_size, count, a});
    m_size += count;
}

void ParseControlCodes(std::string_view text, std::string& plain, TLineAttributes& attributes) {
    // Unknown control bytes go first, so a digit behind one of them still belongs to a colour code.
    std::string filtered;
    std::string_view s = text;
    for (size_t k = 0; k < text.size(); ++k)
        if (!IsKept(static_cast<unsigned char>(text[k]))) {
            filtered.reserve(text.size());
            filtered.assign(text.substr(0, k));
            for (size_t j = k + 1; j < text.size(); ++j)
                if (IsKept(static_cast<unsigned char>(text[j])))
                    filtered.push_back(text[j]);
            s = filtered;
            break;
        }

    plain.clear();
    plain.reserve(s.size());
    attributes.Clear();
    TCharAttributes state;
    size_t i = 0;
    while (i < s.size()) {
        // Ordinary text up to the next code keeps the current state in one go.
        size_t j = i;
        while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x20)
            ++j;
        if (j > i) {
            plain.append(s.substr(i, j - i));
            attributes.Append(j - i, state);
            i = j;
            continue;
        }
        switch (s[i]) {
        case kCodeBold:
            state.Bold = !state.Bold;
            ++i;
            break;
        case kCodePlain:
            state.Plain = !state.Plain;
            ++i;
            break;
        case kCodeReverse:
            state.Reverse = !state.Reverse;
            ++i;
            break;
        case kCodeUnderline:
            state.Underline = !state.Underline;
            ++i;
            break;
        default: // kCodeColor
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
        }
    }
    attributes.Append(1, state);
}

std::string ParseControlCodes(std::string_view text, TLineAttributes& attributes) {
    std::string plain;
    ParseControlCodes(text, plain, attributes);
    return plain;
}
