#include "display/memory_output_view.h"

#include <algorithm>

void MemoryOutputView::AppendLine(const std::string& text, const TCharFormat& format) {
    // Like the Qt view: a line break inside the text would shift every later position, so it
    // shows as a blank; the text limit cuts what does not fit, line break included.
    const size_t room = m_limit > Length() ? static_cast<size_t>(m_limit - Length()) : 0;
    if (room == 0)
        return;
    std::string line = text.substr(0, std::min(text.size(), room));
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    m_text += line;
    m_formats.insert(m_formats.end(), line.size(), format);
    if (line.size() < room) {
        m_text.push_back('\n');
        m_formats.push_back(format);
    }
    m_caret = Length();
}

void MemoryOutputView::FormatRange(int start, int count, const TCharFormat& format) {
    if (start < 0) {
        count += start;
        start = 0;
    }
    for (int i = start; i < start + count && i < static_cast<int>(m_formats.size()); ++i)
        m_formats[i] = format;
}

void MemoryOutputView::Clear() {
    m_text.clear();
    m_formats.clear();
    m_caret = 0;
}

std::vector<std::string> MemoryOutputView::Lines() const {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < m_text.size()) {
        size_t nl = m_text.find('\n', start);
        if (nl == std::string::npos)
            nl = m_text.size();
        out.push_back(m_text.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}

std::string MemoryOutputView::LastLine() const {
    auto lines = Lines();
    return lines.empty() ? std::string() : lines.back();
}
