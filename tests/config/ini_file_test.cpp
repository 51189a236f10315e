// The INI module against the private-profile conventions the settings file relies on.
#include "config/ini_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class IniFileTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath("t.ini"); }
    void put(const std::string& text) {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), static_cast<qint64>(text.size()));
    }
    std::string contents() const {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().toStdString();
    }
};

TEST_F(IniFileTest, ReadsValuesByPrivateProfileRules) {
    put("; comment\r\n[main]\r\nNICKNAME = \"bob\" \r\nQuote='it''s'\r\nOdd=\"x'\r\n  Spaced  =  a b  \r\n"
        "Empty=\r\nHex=0x1F\r\nHexUpper=0XfF\r\nNeg=-12\r\nDollar=$10\r\nWord=yes\r\nBig=99999999999\r\n"
        "Bool5=5\r\nBool0=0\r\nNoEquals\r\n[Other]\r\nNickname=other\r\n[MAIN]\r\nLater=ignored\r\n");
    TIniFile ini(path());
    EXPECT_TRUE(ini.Existed());
    struct StringCase {
        const char* section;
        const char* key;
        const char* expected;
    };
    for (const auto& c : std::vector<StringCase>{
             {"Main", "Nickname", "bob"}, // names without regard to case, quotes removed
             {"MAIN", "quote", "it''s"},  // one enclosing pair only
             {"Main", "Odd", "\"x'"},     // quotes that do not pair stay
             {"Main", "Spaced", "a b"},   // blanks around key and value removed
             {"Main", "Empty", ""},
             {"Other", "Nickname", "other"},
             {"Main", "Missing", "dflt"},
             {"Nowhere", "Nickname", "dflt"},
             {"Main", "Later", "dflt"}, // only the first section of a name is read
         })
        EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
    struct IntCase {
        const char* key;
        int expected;
    };
    for (const auto& c : std::vector<IntCase>{{"Hex", 31},
                                              {"HexUpper", 255},
                                              {"Neg", -12},
                                              {"Dollar", 7},
                                              {"Word", 7},
                                              {"Big", 7},
                                              {"Empty", 7},
                                              {"Missing", 7}})
        EXPECT_EQ(ini.ReadInteger("Main", c.key, 7), c.expected) << c.key;
    EXPECT_TRUE(ini.ReadBool("Main", "Bool5", false));
    EXPECT_FALSE(ini.ReadBool("Main", "Bool0", true));
    EXPECT_TRUE(ini.ReadBool("Main", "Word", true));
    EXPECT_FALSE(ini.ReadBool("Main", "Word", false));
}

TEST_F(IniFileTest, ValuesAreCutAt2047Characters) {
    std::string longValue(3000, 'x');
    put("[Main]\nLong=" + longValue + "\nQuoted=\"" + std::string(2047, 'y') + "\"\n");
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("Main", "Long", ""), std::string(2047, 'x'));
    EXPECT_EQ(ini.ReadString("Main", "Quoted", ""), std::string(2047, 'y'));
}

TEST_F(IniFileTest, WritesInPlaceAndKeepsEverythingElse) {
    put("; keep me\n[Main]\nA=1\nnick=old\n\n[IRC-Servers]\nServer1=a:1\nServer2=b:2\n");
    TIniFile ini(path());
    ini.WriteString("MAIN", "Nick", "new"); // replaces the line in place
    ini.WriteInteger("Main", "B", 5);       // appended at the end of its section, before the blank
    ini.WriteString("IRC-Servers", "Server1", "c:3");
    ini.WriteBool("Sounds", "On", true);            // new section at the end
    ini.WriteString("Main", "Multi", "one\r\ntwo"); // a line break cannot be stored
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(contents(),
              "; keep me\n[Main]\nA=1\nNick=new\nB=5\nMulti=one  two\n\n[IRC-Servers]\nServer1=c:3\n"
              "Server2=b:2\n[Sounds]\nOn=1\n");
    TIniFile again(path());
    EXPECT_EQ(again.ReadString("Main", "Multi", ""), "one  two");
    EXPECT_EQ(again.ReadString("IRC-Servers", "Server2", ""), "b:2");
}

TEST_F(IniFileTest, MissingFileIsCreatedByTheFirstSave) {
    TIniFile ini(path());
    EXPECT_FALSE(ini.Existed());
    EXPECT_EQ(ini.ReadString("Main", "X", "d"), "d");
    ini.WriteString("Main", "X", "\xD0\x90\xD1\x8F \xF0\x9F\x98\x80 bytes"); // Ая 😀
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(TIniFile(path()).ReadString("Main", "X", ""), "\xD0\x90\xD1\x8F \xF0\x9F\x98\x80 bytes");
}

TEST_F(IniFileTest, FailedSaveReportsAndLeavesTheOldFile) {
    put("[Main]\nA=1\n");
    TIniFile ini(dir.filePath("no/such/dir/t.ini"));
    ini.WriteString("Main", "A", "2");
    QString error;
    EXPECT_FALSE(ini.Save(&error));
    EXPECT_FALSE(error.isEmpty());

    // The target is a directory: the rename over it fails and is reported.
    QDir(dir.path()).mkdir("sub.ini");
    TIniFile onDir(dir.filePath("sub.ini"));
    onDir.WriteString("Main", "A", "2");
    EXPECT_FALSE(onDir.Save(&error));

    // A read-only directory (root may write anyway): the old file stays whole.
    if (geteuid() == 0)
        return;
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    TIniFile same(path());
    same.WriteString("Main", "A", "2");
    EXPECT_FALSE(same.Save(&error));
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(contents(), "[Main]\nA=1\n");
}

} // namespace

namespace {

// Damaged or hand-edited files read as far as they make sense and never fail.
TEST_F(IniFileTest, OddLinesAreHarmless) {
    const char raw[] = "[\n]\n=\n=v\n[Main\n[Mainx]]\nA\0B=1\nK=\0v\n[]\n==\n[Main]\nZ=last";
    put(std::string(raw, sizeof raw - 1));
    TIniFile ini(path());
    EXPECT_EQ(ini.ReadString("Mainx", std::string("A\0B", 3), "d"), "1");
    EXPECT_EQ(ini.ReadString("Main", "Z", "d"), "last"); // no final line break
    EXPECT_EQ(ini.ReadString("", "", "d"), "d");
    EXPECT_EQ(ini.ReadString("Mainx", "K", "d"), "v"); // NUL is trimmed like any code below 33
    ini.WriteString("Main", "Z", "new");
    EXPECT_TRUE(ini.Save());
    EXPECT_EQ(TIniFile(path()).ReadString("Main", "Z", ""), "new");
}

} // namespace
