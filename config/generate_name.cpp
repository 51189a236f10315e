/*
 * Builds random words as a chain in which each letter is drawn by how often it follows the one
 * before it, then shapes them into a nickname, an e-mail address or a real name. GenerateName
 * picks the first letter evenly and calls NextLetter for the rest. Randomness comes only through
 * the TRandomSource passed in, so a source with fixed answers gives repeatable words.
 */
#include "config/generate_name.h"

#include <QRandomGenerator>

// Counts of letter pairs inside words of English prose, one row per first letter.
// clang-format off
const std::array<std::array<uint16_t, 26>, 26> kLetterPairCounts = {{
    /* a */ {0, 71, 100, 50, 0, 11, 46, 0, 70, 2, 24, 210, 80, 321, 0, 46, 3, 261, 114, 207, 26, 26, 12, 1, 63, 0},
    /* b */ {20, 0, 0, 0, 64, 0, 0, 0, 32, 14, 0, 101, 1, 0, 15, 0, 0, 50, 8, 2, 81, 0, 0, 0, 53, 0},
    /* c */ {78, 0, 20, 0, 261, 0, 0, 95, 52, 0, 12, 52, 0, 0, 332, 0, 1, 12, 1, 125, 63, 0, 0, 0, 0, 0},
    /* d */ {34, 0, 0, 19, 212, 1, 4, 0, 188, 1, 0, 3, 0, 0, 71, 0, 0, 4, 7, 1, 20, 2, 1, 0, 4, 0},
    /* e */ {77, 3, 147, 268, 66, 31, 22, 2, 36, 0, 0, 51, 52, 366, 6, 29, 23, 515, 234, 38, 2, 35, 12, 66, 22, 0},
    /* f */ {15, 0, 0, 0, 37, 23, 0, 0, 79, 0, 0, 2, 0, 0, 128, 0, 0, 69, 1, 41, 15, 0, 0, 0, 19, 0},
    /* g */ {28, 0, 0, 0, 82, 0, 5, 55, 31, 0, 0, 4, 1, 28, 5, 5, 0, 63, 2, 0, 7, 0, 0, 0, 0, 0},
    /* h */ {157, 0, 0, 0, 549, 0, 0, 0, 137, 0, 0, 0, 0, 1, 82, 0, 0, 6, 2, 53, 4, 0, 0, 0, 3, 0},
    /* i */ {51, 131, 280, 43, 87, 115, 74, 0, 3, 0, 3, 68, 55, 436, 293, 19, 1, 49, 300, 264, 4, 66, 0, 2, 0, 5},
    /* j */ {1, 0, 0, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0},
    /* k */ {5, 0, 0, 0, 26, 0, 0, 0, 11, 0, 0, 1, 0, 6, 0, 0, 0, 0, 14, 0, 1, 0, 0, 0, 0, 0},
    /* l */ {84, 0, 1, 24, 159, 5, 0, 0, 313, 0, 0, 96, 0, 0, 36, 0, 0, 2, 18, 11, 36, 2, 0, 0, 71, 0},
    /* m */ {127, 25, 2, 0, 148, 0, 0, 0, 54, 0, 0, 3, 15, 2, 67, 45, 0, 0, 47, 0, 24, 1, 0, 0, 0, 0},
    /* n */ {57, 0, 61, 243, 114, 15, 161, 0, 33, 0, 9, 13, 2, 7, 118, 2, 0, 0, 276, 275, 31, 25, 0, 0, 73, 0},
    /* o */ {1, 18, 45, 99, 11, 278, 41, 2, 5, 0, 2, 42, 103, 482, 12, 113, 0, 444, 45, 132, 227, 74, 39, 2, 4, 2},
    /* p */ {91, 0, 0, 1, 70, 0, 0, 5, 33, 0, 0, 72, 1, 0, 47, 38, 0, 145, 3, 23, 59, 0, 0, 0, 65, 0},
    /* q */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 69, 0, 0, 0, 0, 0},
    /* r */ {194, 6, 43, 24, 381, 8, 14, 0, 218, 0, 81, 4, 92, 8, 149, 14, 0, 37, 99, 59, 10, 11, 8, 0, 67, 0},
    /* s */ {26, 0, 18, 1, 349, 5, 1, 45, 123, 0, 3, 9, 3, 0, 104, 38, 1, 0, 65, 157, 69, 0, 0, 0, 5, 0},
    /* t */ {95, 1, 0, 1, 267, 1, 0, 801, 373, 0, 0, 28, 2, 2, 202, 4, 0, 108, 85, 21, 13, 0, 42, 0, 51, 0},
    /* u */ {17, 56, 44, 28, 14, 1, 7, 0, 24, 0, 0, 31, 58, 81, 1, 9, 0, 91, 102, 136, 0, 0, 0, 0, 0, 0},
    /* v */ {32, 0, 0, 0, 225, 0, 0, 0, 46, 0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    /* w */ {63, 0, 0, 0, 23, 0, 0, 54, 92, 0, 0, 3, 0, 6, 87, 0, 0, 8, 1, 0, 0, 0, 3, 0, 0, 0},
    /* x */ {5, 0, 14, 0, 14, 0, 0, 2, 2, 0, 0, 0, 1, 0, 0, 8, 0, 0, 0, 23, 0, 0, 0, 0, 4, 0},
    /* y */ {3, 0, 0, 0, 6, 0, 0, 0, 15, 0, 0, 1, 1, 1, 150, 2, 0, 27, 12, 1, 0, 0, 0, 0, 0, 2},
    /* z */ {6, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
}};
// clang-format on

TRandomSource SystemRandom() {
    // A range of zero or less yields 0 without asking the generator, as there is no number in [0,
    // n) to draw.
    return {[](int n) { return n <= 0 ? 0 : static_cast<int>(QRandomGenerator::global()->bounded(n)); },
            [] { return QRandomGenerator::global()->generateDouble(); }};
}

char NextLetter(char previous, double r) {
    int p = previous - 'a';
    // Anything but a lower-case ASCII letter has no row and comes back unchanged; this also keeps
    // the index inside the table.
    if (p < 0 || p >= 26)
        return previous;
    const auto& row = kLetterPairCounts[static_cast<size_t>(p)];
    double total = 0;
    for (uint16_t c : row)
        total += c;
    if (total <= 0)
        return previous;
    double sum = 0;
    for (int n = 0; n < 26; ++n) {
        if (row[static_cast<size_t>(n)] == 0)
            continue;
        sum += row[static_cast<size_t>(n)] / total;
        if (r < sum)
            return static_cast<char>('a' + n);
    }
    // Reached when rounding leaves the final sum a little below 1 and r lies above it; the letter
    // is then doubled, even if its own pair count is zero.
    return previous;
}

// The length is drawn first, then the first letter, then one Real per further letter; a scripted
// source must answer in that order. With 5 and 3, Uniform gives 0 to 4, so the length is 4 to 8.
// The word starts with one letter, so a smaller length still returns that one.
std::string GenerateName(int extra, int baseLength, const TRandomSource& random) {
    // 5 and 3: 3 + 1 + [0, 5) letters.
    int length = baseLength + 1 + random.Uniform(extra);
    std::string word(1, static_cast<char>('a' + random.Uniform(26)));
    while (static_cast<int>(word.size()) < length)
        word.push_back(NextLetter(word.back(), random.Real()));
    return word;
}

// Changes only a first byte in a to z, so an empty word, a digit or a UTF-8 lead byte passes
// through as it is.
std::string CapitalizeFirst(const std::string& word) {
    std::string w = word;
    if (!w.empty() && w[0] >= 'a' && w[0] <= 'z')
        w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
}

std::string GeneratedNickname(const TRandomSource& random) {
    return CapitalizeFirst(GenerateName(5, 3, random));
}

std::string GeneratedEmail(const TRandomSource& random) {
    // Two separate words of 4 to 8 letters, which makes the address 13 to 21 characters long.
    return GenerateName(5, 3, random) + "@" + GenerateName(5, 3, random) + ".org";
}

std::string GeneratedRealName(const TRandomSource& random) {
    // Drawn in its own statement so that its random numbers come before those of the second word;
    // the operands of + have no fixed order of evaluation.
    std::string first = CapitalizeFirst(GenerateName(5, 3, random));
    return first + " " + CapitalizeFirst(GenerateName(5, 3, random));
}
