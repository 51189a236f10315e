#pragma once
// Nickname completion in the input line (Tab): the word before the caret is completed from the
// conversation's nicknames, most recent speakers first, and repeated Tabs cycle through the matches.
// Positions are byte offsets into the line's text.
#include <string>
#include <vector>

// The candidates in the order Tab offers them: the recent speakers still among members first (most
// recent first), then the other members in list order; mode prefixes (@ % +) are dropped, own is
// left out, each name once (ignoring case).
std::vector<std::string> CompletionCandidates(const std::vector<std::string>& recent,
                                              const std::vector<std::string>& members,
                                              const std::string& own);

struct TCompletionResult {
    bool Changed = false;
    std::string Text;
    int Caret = 0;
};

class TNickCompleter {
public:
    // Tab at caret in text. The first Tab completes the word before the caret with the first
    // candidate it begins (ignoring case); a Tab right after a completion (text and caret as it left
    // them) replaces it with the next match, after the last one the first again (backwards: the one
    // before). A nick completed at the start of the line gets ": ", elsewhere a blank.
    //   "bo", 2, {"bob", "bodo"} -> "bob: ", 5; Tab again -> "bodo: ", 6.
    //   "hi al", 5, {"alice"}     -> "hi alice ", 9.
    TCompletionResult Complete(const std::string& text, int caret, const std::vector<std::string>& candidates,
                               bool backwards = false);
    // Forgets the cycle (the line was edited or sent).
    void Reset();

private:
    std::string m_text;
    int m_caret = -1;
    int m_wordStart = 0;
    std::vector<std::string> m_matches;
    size_t m_index = 0;
};
