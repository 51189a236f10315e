#include "text/casemap.h"

#include <gtest/gtest.h>

namespace {

struct TCase {
    const char* mapping;
    std::string a, b;
    bool same;
};

TEST(CaseMap, FollowsTheServersMapping) {
    const TCase cases[] = {
        {"rfc1459", "Bob", "bOB", true},
        {"rfc1459", "[bob]", "{BOB}", true},
        {"rfc1459", "a\\b", "A|B", true},
        {"rfc1459", "x^", "X~", true},
        {"rfc1459", "\xD0\x92\xD0\xB0\xD1\x81\xD1\x8F", "\xD0\xB2\xD0\xB0\xD1\x81\xD1\x8F",
         false}, // Вася / вася
        {"strict-rfc1459", "[bob]", "{BOB}", true},
        {"strict-rfc1459", "x^", "X~", false},
        {"ascii", "Bob", "BOB", true},
        {"ascii", "[bob]", "{bob}", false},
        {"ascii", "\xC3\x84rger", "\xC3\xA4rger", false}, // Ärger / ärger
        {"rfc8265", "\xC3\x84rger", "\xC3\xA4RGER", true},
        {"rfc8265", "\xD0\x92\xD0\xB0\xD1\x81\xD1\x8F", "\xD0\xB2\xD0\x90\xD0\xA1\xD0\xAF", true},
        {"rfc8265", "\xCE\xA3\xCE\xA3", "\xCF\x83\xCF\x82", true}, // ΣΣ / σς
        {"rfc8265", "#\xD1\x87\xD0\xB0\xD1\x82\xF0\x9F\x98\x80", "#\xD0\xA7\xD0\x90\xD0\xA2\xF0\x9F\x98\x80",
         true},
        {"rfc8265", "[a]", "{a}", false}, // Unicode folding has no IRC brackets
        {"RFC1459", "[a]", "{A}", true},  // the name is read without regard to case
        {"", "[a]", "{A}", true},         // nothing announced: rfc1459
        {"rfc1459", "bob", "bo", false},
        {"rfc8265", "\xE0", "\xC0", false}, // bytes that are not UTF-8 only equal themselves
        {"rfc8265", "\xE0", "\xE0", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SameName(c.a, c.b, c.mapping), c.same) << c.mapping << ": " << c.a << " / " << c.b;
        EXPECT_EQ(CaseMapFold(c.a, c.mapping) == CaseMapFold(c.b, c.mapping), c.same)
            << c.mapping << ": " << c.a << " / " << c.b;
    }
}

TEST(CaseMap, FoldsToTheUpperSide) {
    EXPECT_EQ(CaseMapFold("{b|o}b~", "rfc1459"), "[B\\O]B^");
    EXPECT_EQ(CaseMapFold("{b|o}b~", "strict-rfc1459"), "[B\\O]B~");
    EXPECT_EQ(CaseMapFold("\xC3\xA4\xCF\x82", "rfc8265"), "\xC3\x84\xCE\xA3"); // äς -> ÄΣ
    EXPECT_EQ(CaseMapFold("\xC3\xA4", "ascii"), "\xC3\xA4");
    // Sorted keys keep the order of the upper-cased names: brackets after the letters.
    EXPECT_LT(CaseMapFold("zed", "rfc1459"), CaseMapFold("{x", "rfc1459"));
}

} // namespace
