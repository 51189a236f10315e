#pragma once
// The IRC control codes: bold 0x02, colour 0x03, plain 0x0F, reverse 0x16, underline 0x1F.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char kCodeBold = 0x02;
inline constexpr char kCodeColor = 0x03;
inline constexpr char kCodePlain = 0x0F;
inline constexpr char kCodeReverse = 0x16;
inline constexpr char kCodeUnderline = 0x1F;

struct TCharAttributes {
    int8_t Foreground = -1; // palette index as written (0..98); -1 not set
    int8_t Background = -1;
    bool Bold = false;
    bool Reverse = false;
    bool Underline = false;
    bool Coloured = false; // a colour code with a number is in force
    bool Plain = false;
    bool operator==(const TCharAttributes&) const = default;
};

// A stretch of a parsed line under one set of attributes: positions [Start, Start + Length).
struct TAttributeRun {
    size_t Start = 0;
    size_t Length = 0;
    TCharAttributes Attributes;
    bool operator==(const TAttributeRun&) const = default;
};

// The attributes of a parsed line as runs, in order and without gaps, that cover one position per
// character plus one for the line break after it. Neighbouring runs have different attributes, so
// a line costs one element per change of attributes, not one per character.
class TLineAttributes {
public:
    // Positions covered: the characters and the line break.
    size_t Size() const { return m_size; }
    const std::vector<TAttributeRun>& Runs() const { return m_runs; }
    // The attributes at position `at` (at < Size()).
    const TCharAttributes& At(size_t at) const;

    // Empties the list; its storage stays for the next line.
    void Clear() {
        m_runs.clear();
        m_size = 0;
    }
    // Adds `count` positions under `a`, as part of the last run where that has the same attributes.
    void Append(size_t count, const TCharAttributes& a);

private:
    std::vector<TAttributeRun> m_runs;
    size_t m_size = 0;
};

// Removes the control codes from a line and records the attributes in force for each character
// that remains. Other bytes below 0x20 are dropped without effect. Example:
//   "a\x02" "b\x03" "04,05c\x03" ",d"  ->  "abc,d"
//   a: defaults; b: Bold; c: Bold, Coloured, Foreground 4, Background 5;
//   ',' and d: Bold, Foreground 4, Background 5, Coloured off (the bare colour code ended colouring
//   and the comma after it is text); the line break's position equals d's.
std::string ParseControlCodes(std::string_view text, TLineAttributes& attributes);
// The same into `plain` (emptied first; `text` must not be a view of it), so a caller that parses
// line after line reuses one buffer.
void ParseControlCodes(std::string_view text, std::string& plain, TLineAttributes& attributes);
