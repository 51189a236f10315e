#pragma once
// Random pronounceable words for empty identity fields: letters drawn along English letter-pair
// frequencies.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

// Row p, column n: how often letter n follows letter p in English text.
extern const std::array<std::array<uint16_t, 26>, 26> kLetterPairCounts;

// A source of random numbers: Uniform(n) in [0, n), Real() in [0, 1).
struct TRandomSource {
    std::function<int(int)> Uniform;
    std::function<double()> Real;
};
TRandomSource SystemRandom();

// A lower-case word of `baseLength` + 1 + Uniform(`extra`) letters; all callers pass 5 and 3,
// which gives 4 to 8 letters.
std::string GenerateName(int extra = 5, int baseLength = 3, const TRandomSource& random = SystemRandom());
// The letter after `previous` for a draw r in [0, 1); `previous` again when the row has no share
// containing r.
char NextLetter(char previous, double r);

std::string CapitalizeFirst(const std::string& word);
// The fillers of the empty identity edits.
std::string GeneratedNickname(const TRandomSource& random = SystemRandom());
std::string GeneratedEmail(const TRandomSource& random = SystemRandom());
std::string GeneratedRealName(const TRandomSource& random = SystemRandom());
