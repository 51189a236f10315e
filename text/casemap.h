#pragma once
// Nicknames and channel names compare as the server compares them: its CASEMAPPING (ISUPPORT 005)
// says which characters are one letter in two cases.
//   "ascii"          a-z and A-Z only;
//   "rfc1459"        also {|}~ as the lower case of []\^ (what servers do when they say nothing);
//   "strict-rfc1459" also {|} as the lower case of []\ ;
//   anything else    ASCII and the Unicode case folding of every other character (UTF-8 servers
//                    announce "rfc8265", "rfc7613" or names of their own).
// The mapping name itself is read without regard to ASCII case; an empty one is "rfc1459".
#include <string>
#include <string_view>

// The form two equal names share. It is the upper-case side, so that sorting folded names keeps the
// order upper-cased names have always had ("[" after "Z"). Bytes that are not UTF-8 stay as they are.
std::string CaseMapFold(std::string_view name, std::string_view mapping);
// CaseMapFold(a) == CaseMapFold(b), without building either.
bool SameName(std::string_view a, std::string_view b, std::string_view mapping);
