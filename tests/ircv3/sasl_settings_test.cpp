// The SASL and STS settings in the settings file: defaults, ranges, and SaslPass kept out of it.
#include "config/ini_file.h"
#include "config/passwords.h"
#include "config/settings_file.h"
#include "config/settings_table.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks how the SASL and STS settings are read from and written to an ini file, with the password
// passing through a vault instead of staying in the file. The two helpers work on the raw text, so
// a test can plant what a user might type and search what a save left behind. Each case loads into
// new settings with a new vault on the same path, which is also how a restart is played.
std::string FileText(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll().toStdString();
}

// ASSERT_TRUE leaves only this helper, not the test that called it. The file is closed, and so
// flushed, when f goes out of scope, before the caller loads it.
void Write(const QString& path, const std::string& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

} // namespace

TEST(SaslSettings, DefaultsAndRanges) {
    TSettings s;
    EXPECT_EQ(s.Sasl, 0);
    EXPECT_TRUE(s.SaslUser.empty());
    EXPECT_FALSE(s.SaslFail);
    EXPECT_TRUE(s.ClientCert.empty());
    EXPECT_TRUE(s.UseSTS);
    QTemporaryDir dir;
    const QString path = dir.filePath("quorvel.ini");
    struct Case {
        const char* stored;
        int sasl;
    } cases[] = {{"1", 1}, {"2", 2}, {"3", 0}, {"-1", 0}, {"x", 0}};
    // Only 0 to 2 are kept: 3 and -1 are out of range and x is no number, and all three load as 0
    // instead of being clamped to the nearest value.
    for (const auto& cs : cases) {
        // UseSTS=0 and SaslFail=1 are the opposites of the defaults checked above, so the checks
        // below fail if the keys are not read.
        Write(path,
              std::string("[Main]\nSasl=") + cs.stored + "\nUseSTS=0\nSaslFail=1\nClientCert=/k/c.pem\n");
        TMemoryPasswordStore store;
        TPasswordVault vault(store, path);
        TSettings r;
        LoadSettings(r, path, vault);
        EXPECT_EQ(r.Sasl, cs.sasl) << cs.stored;
        EXPECT_FALSE(r.UseSTS);
        EXPECT_TRUE(r.SaslFail);
        EXPECT_EQ(r.ClientCert, "/k/c.pem");
    }
}

TEST(SaslSettings, PasswordTypedIntoTheFileIsClearTextAndLeavesTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("quorvel.ini");
    for (bool keyring : {true, false}) {
        // "lCtU" would decode to other bytes in the older encoded form of Pass; SaslPass has none.
        Write(path, "[Main]\nSaslPass=lCtU-secret\nSaslUser=acct\n");
        TMemoryPasswordStore store;
        store.available = keyring;
        TPasswordVault vault(store, path);
        TSettings s;
        LoadSettings(s, path, vault);
        EXPECT_EQ(s.SaslPass, "lCtU-secret") << keyring;
        EXPECT_EQ(s.SaslUser, "acct");
        // Loading alone already moves the password into the store, before any save.
        if (keyring)
            EXPECT_EQ(store.entries[vault.EntryName("SaslPass")], "lCtU-secret");
        ASSERT_TRUE(SaveSettings(s, path, vault, {}));
        // Never written back in clear; without a keyring it lasted for this run only.
        EXPECT_EQ(FileText(path).find("secret"), std::string::npos) << keyring;
        // The default "absent" tells a missing key from an empty one: the key stays in the file
        // with an empty value.
        TIniFile ini(path);
        EXPECT_EQ(ini.ReadString("Main", "SaslPass", "absent"), "") << keyring;
        // New settings and a new vault over the same store act as the next start. With a keyring
        // the password comes back from it; without one there is nothing left to load.
        TSettings again;
        TPasswordVault vault2(store, path);
        LoadSettings(again, path, vault2);
        EXPECT_EQ(again.SaslPass, keyring ? "lCtU-secret" : "") << keyring;
    }
}
