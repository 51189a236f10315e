#pragma once
#include "display/output_view.h"

#include <vector>

// An output view kept in memory: text plus one format per character, read back by tests and
// used by headless runs.
class MemoryOutputView : public IOutputView {
public:
    int Length() const override { return static_cast<int>(m_text.size()); }
    void AppendLine(const std::string& text, const TCharFormat& format) override;
    void FormatRange(int start, int count, const TCharFormat& format) override;
    void Clear() override;
    std::string Text() const override { return m_text; }

    void SetTextLimit(int chars) override { m_limit = chars; }
    int TextLimit() const override { return m_limit; }
    void SetFont(const TViewFont& font) override {
        m_font = font;
        ++m_fontChanges;
    }
    const TViewFont& Font() const override { return m_font; }
    void SetColors(TRgb text, TRgb background) override {
        m_textColor = text;
        m_background = background;
    }
    TRgb BackgroundColor() const override { return m_background; }
    void SetWordWrap(bool on) override { m_wordWrap = on; }

    bool CaretAtEnd() const override { return m_caret == Length(); }
    void MoveCaretToEnd() override { m_caret = Length(); }
    void MoveCaretBack(int chars) override { m_caret = m_caret > chars ? m_caret - chars : 0; }
    void ScrollToBottom() override { ++m_scrolls; }

    // Test access
    const std::vector<TCharFormat>& Formats() const { return m_formats; }
    // Lines without their breaks.
    std::vector<std::string> Lines() const;
    std::string LastLine() const;
    int FontChanges() const { return m_fontChanges; }
    // The format of character `index` of the whole text.
    const TCharFormat& FormatAt(int index) const { return m_formats[static_cast<size_t>(index)]; }
    // Characters [start, start+count) of the whole text.
    std::string Slice(int start, int count) const {
        return m_text.substr(static_cast<size_t>(start), static_cast<size_t>(count));
    }
    bool WordWrap() const { return m_wordWrap; }
    TRgb TextColor() const { return m_textColor; }
    int Scrolls() const { return m_scrolls; }
    int Caret() const { return m_caret; }

private:
    // Every line ends with '\n', so Length() before an append is where the new line starts.
    std::string m_text;
    std::vector<TCharFormat> m_formats;
    TViewFont m_font;
    TRgb m_textColor = 0;
    TRgb m_background = 0xFFFFFF;
    bool m_wordWrap = true;
    int m_caret = 0;
    int m_scrolls = 0;
    int m_limit = kViewTextLimit;
    int m_fontChanges = 0;
};
