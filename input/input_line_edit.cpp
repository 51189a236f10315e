/*
 * Works out what a paste does to the one-line input field, on plain strings and without the
 * widget. PasteIntoInputLine splices the clipboard into the text, drops the line breaks at the end
 * and then looks for CR LF: without one the result stays in the field, with one it is cut into
 * coloured lines. A lone LF does not split, so NormalizeLineBreaks has to run on the clipboard
 * text first.
 */
#include "input/input_line_edit.h"

#include "input/line_color.h"
#include "text/text_util.h"
#include "text/utf8.h"

#include <algorithm>

std::string StripTrailingLineBreaks(const std::string& text) {
    std::string s = text;
    for (int i = 0; i < 2; ++i)
        if (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
            s.pop_back();
    return s;
}

std::string NormalizeLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            // The LF of a CR LF pair is skipped here, so the pair gives one break and not two;
            // "\n\r" still counts as two.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

TPasteResult PasteIntoInputLine(const std::string& text, int selStart, int selLength,
                                const std::string& clipboard, const TSettings& settings) {
    // The widget counts in UTF-16 units; the cut points become byte offsets at whole characters.
    const int size = static_cast<int>(Utf16Length(text));
    // Clamping the start first keeps size - selStart from going negative, which the next clamp
    // needs as its upper bound.
    selStart = std::clamp(selStart, 0, size);
    selLength = std::clamp(selLength, 0, size - selStart);
    const size_t from = Utf8OffsetOfUtf16(text, static_cast<size_t>(selStart));
    const size_t to = Utf8OffsetOfUtf16(text, static_cast<size_t>(selStart + selLength));
    std::string t = text.substr(0, from) + clipboard + text.substr(std::max(from, to));
    // The caret lands behind the trimmed clipboard text: from 4 plus 3 for "two " gives 7, before
    // the pasted blank.
    const int caretTarget =
        static_cast<int>(Utf16Position(t, from)) + static_cast<int>(Utf16Length(Trim(clipboard)));

    // Breaks at the end go first, so one copied line that ends in CR LF still counts as a single
    // line; empty lines further up stay.
    while (t.size() >= 2 && t.compare(t.size() - 2, 2, "\r\n") == 0)
        t.erase(t.size() - 2);

    TPasteResult r;
    if (t.find("\r\n") == std::string::npos) {
        r.Kind = TPasteResult::SingleLine;
        r.Text = StripTrailingLineBreaks(t);
        const int len = static_cast<int>(Utf16Length(r.Text));
        // A target of 0 puts the caret at the end; the upper bound is needed because trimming may
        // have shortened the text.
        r.Caret = caretTarget > 0 ? std::min(caretTarget, len) : len;
        return r;
    }

    const std::string prefix = LineColorPrefix(settings);
    size_t total = 0;
    size_t start = 0;
    while (true) {
        size_t end = t.find("\r\n", start);
        std::string line =
            prefix + t.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The colour prefix counts towards the limit too, as does the CR LF of the last line.
        total += Utf8Length(line) + 2;
        r.Lines.push_back(std::move(line));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    if (total > kMaxPasteChars) {
        r.Kind = TPasteResult::Dropped;
        r.Lines.clear();
    } else {
        r.Kind = TPasteResult::MultiLine;
    }
    return r;
}
