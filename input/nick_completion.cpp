/*
 * Completes nicknames in two steps. CompletionCandidates orders the names, and TNickCompleter
 * filters them by the typed word and remembers the matches together with the text and caret it
 * produced. The next Tab compares its input with that memory: if both are equal it moves on to the
 * next match, otherwise it starts over.
 */
#include "input/nick_completion.h"

#include "text/text_util.h"

#include <algorithm>

namespace {

std::string WithoutModePrefix(const std::string& item) {
    if (!item.empty() && (item[0] == '@' || item[0] == '%' || item[0] == '+'))
        return item.substr(1);
    return item;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
}

// "bo" begins "Bob": the prefix without regard to case.
bool BeginsWith(const std::string& name, const std::string& prefix) {
    return name.size() >= prefix.size() && SameText(std::string_view(name).substr(0, prefix.size()), prefix);
}

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

} // namespace

std::vector<std::string> CompletionCandidates(const std::vector<std::string>& recent,
                                              const std::vector<std::string>& members,
                                              const std::string& own) {
    std::vector<std::string> names;
    names.reserve(members.size());
    for (const auto& m : members)
        names.push_back(WithoutModePrefix(m));
    std::vector<std::string> out;
    auto add = [&](const std::string& n) {
        // The check against out lets the second loop below run over all the members again without
        // repeating the recent speakers.
        if (!n.empty() && !SameText(n, own) && !Contains(out, n))
            out.push_back(n);
    };
    // The outer loop follows recent, which sets the order; a speaker who has left matches no
    // member and drops out. Recent (bob) with members (@Al, +Bob) gives Bob, Al.
    for (const auto& r : recent)
        for (const auto& n : names)
            if (SameText(n, r)) {
                add(n); // the member's spelling
                break;
            }
    for (const auto& n : names)
        add(n);
    return out;
}

void TNickCompleter::Reset() {
    m_text.clear();
    // No valid caret equals -1. m_wordStart can stay, as it is set again before matches are used.
    m_caret = -1;
    m_matches.clear();
    m_index = 0;
}

TCompletionResult TNickCompleter::Complete(const std::string& text, int caret,
                                           const std::vector<std::string>& candidates, bool backwards) {
    TCompletionResult r;
    r.Text = text;
    r.Caret = caret;
    if (caret < 0 || caret > static_cast<int>(text.size()))
        return r;
    // Any edit or caret move ends the cycle even without Reset. While it lasts, candidates is not
    // looked at, so people joining or leaving don't disturb the order.
    const bool cycling = !m_matches.empty() && caret == m_caret && text == m_text;
    if (cycling) {
        const size_t n = m_matches.size();
        // n is added before the 1 is taken off because the index is unsigned: from 0 of 2
        // backwards gives (0 + 2 - 1) % 2 = 1.
        m_index = backwards ? (m_index + n - 1) % n : (m_index + 1) % n;
    } else {
        Reset();
        int start = caret;
        while (start > 0 && !IsBlank(text[static_cast<size_t>(start - 1)]))
            --start;
        const std::string prefix =
            text.substr(static_cast<size_t>(start), static_cast<size_t>(caret - start));
        // An empty prefix begins every name, so a Tab after a blank would otherwise insert the
        // first candidate.
        if (prefix.empty())
            return r;
        for (const auto& c : candidates)
            if (BeginsWith(c, prefix))
                m_matches.push_back(c);
        if (m_matches.empty())
            return r;
        m_wordStart = start;
        m_index = backwards ? m_matches.size() - 1 : 0;
    }
    const std::string insert = m_matches[m_index] + (m_wordStart == 0 ? ": " : " ");
    // A cycle replaces what the previous Tab put in, up to the caret it left.
    r.Text =
        text.substr(0, static_cast<size_t>(m_wordStart)) + insert + text.substr(static_cast<size_t>(caret));
    // In "hi al" the word starts at 3 and "alice " has 6 bytes, so the caret goes to 9; text
    // behind the old caret stays behind it.
    r.Caret = m_wordStart + static_cast<int>(insert.size());
    // Cycling with a single match puts the same text back, which is reported as no change.
    r.Changed = r.Text != text || r.Caret != caret;
    m_text = r.Text;
    m_caret = r.Caret;
    return r;
}
