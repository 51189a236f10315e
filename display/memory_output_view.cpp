#include "display/memory_output_view.h"

void MemoryOutputView::AppendLine(const std::string& text, const TCharFormat& format) {
    m_text += text;
    m_text.push_back('\n');
    m_formats.insert(m_formats.end(), text.size() + 1, format);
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
