/*
 * Reads and writes passwords through the keyring store, with the settings file as the source for
 * values left there earlier. ReadPassword asks the store first, unless DeferReads was called: then
 * it answers from the file, and StartDeferredReads later asks for the keys the file left open.
 * WritePassword normally tries the store before it blanks the file's value. A failure sets
 * m_unavailable, which nothing here resets, so later ReadPassword and WritePassword calls skip the
 * store.
 */
#include "config/passwords.h"

#include "config/ini_file.h"
#include "config/settings_table.h"
#include "text/text_codec.h"

#include <QFileInfo>

#include <cstring>

// A character's index is its six-bit value, so a changed order would make passwords already stored
// in files decode to other bytes.
const char kPasswordAlphabet[65] = "lCtUdfoNWw7FEQ/Ju+LSHcO3RMX9PzkAgG1nheqIiZmVKY5x60js2aBDvbp4T8yr";

std::string DecodePassword(const std::string& text) {
    std::string t = text;
    while (t.size() % 4 != 0)
        t.push_back('=');
    std::string out;
    int a = 0;
    int p = 0;
    for (char ch : t) {
        int v;
        if (ch == '=') {
            a = 0;
            v = 0;
        } else {
            // strchr also matches the closing zero, which would give a NUL byte index 64; the test
            // sends it to 255 like other foreign characters.
            const char* at = ch == '\0' ? nullptr : std::strchr(kPasswordAlphabet, ch);
            v = at ? static_cast<int>(at - kPasswordAlphabet) : 255;
        }
        // `a` is how many bits of this character complete the byte begun by the previous one, `p`.
        // For "lCtU" it runs 0, 2, 4, 6: "l" only starts a byte, then "t" (2) after "C" (1) gives
        // 2 >> 2 | 1 << 4 = 0x10. A "=" resets `a` to 0 and so adds no byte.
        if (a != 0)
            out.push_back(static_cast<char>(((v >> (6 - a)) | (p << a)) & 0xFF));
        a = (a + 2) % 8;
        p = v;
    }
    return out;
}

std::string EncodePassword(const std::string& text) {
    std::string out;
    size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        // The unsigned casts keep a byte of 0x80 or more from being sign-extended over its
        // neighbours' bits.
        unsigned n =
            (unsigned char)text[i] << 16 | (unsigned char)text[i + 1] << 8 | (unsigned char)text[i + 2];
        for (int s = 18; s >= 0; s -= 6)
            out.push_back(kPasswordAlphabet[(n >> s) & 63]);
    }
    size_t rest = text.size() - i;
    if (rest == 1) {
        unsigned n = (unsigned char)text[i] << 16;
        out += {kPasswordAlphabet[(n >> 18) & 63], kPasswordAlphabet[(n >> 12) & 63], '=', '='};
    } else if (rest == 2) {
        unsigned n = (unsigned char)text[i] << 16 | (unsigned char)text[i + 1] << 8;
        out += {kPasswordAlphabet[(n >> 18) & 63], kPasswordAlphabet[(n >> 12) & 63],
                kPasswordAlphabet[(n >> 6) & 63], '='};
    }
    return out;
}

bool StoredInClear(const std::string& key) {
    return key == "SaslPass";
}

// The absolute path goes into each entry name, so a relative path to the same file finds the same
// entries. The store is held by reference and must outlive the vault.
TPasswordVault::TPasswordVault(IPasswordStore& store, QString settingsFilePath)
    : m_store(store), m_settingsPath(QFileInfo(settingsFilePath).absoluteFilePath()) {}

QString TPasswordVault::EntryName(const std::string& key) const {
    return m_settingsPath + "|" + ToQt(key);
}

std::string TPasswordVault::ReadPassword(const TIniFile& ini, const std::string& key) {
    if (m_defer) {
        std::string stored = ini.ReadString(kSectionMain, key, "");
        if (stored.empty()) {
            m_pending.insert(key);
            return {};
        }
        std::string password = DecodePassword(stored);
        m_oldFormKept[key] = password;
        return password;
    }
    if (!m_unavailable) {
        std::string secret;
        TKeyringStatus st = m_store.Read(EntryName(key), secret);
        if (st == TKeyringStatus::Ok)
            return secret;
        if (st == TKeyringStatus::Unavailable)
            m_unavailable = true;
    }
    std::string stored = ini.ReadString(kSectionMain, key, "");
    if (stored.empty())
        return {};
    const bool clear = StoredInClear(key);
    std::string password = clear ? stored : DecodePassword(stored);
    // Once the write succeeds, later reads find the entry in the keyring and do not reach the
    // file. `ini` is const here, so the old value stays in the file until WritePassword blanks it.
    if (m_unavailable || m_store.Write(EntryName(key), password) != TKeyringStatus::Ok) {
        m_unavailable = true;
        // A clear text is never written back: without a keyring it lasts for this run only.
        if (!clear)
            m_oldFormKept[key] = password;
    }
    return password;
}

void TPasswordVault::StartDeferredReads(std::function<void(const std::string&, const std::string&)> apply,
                                        std::function<void()> allDone) {
    // Expires with the vault; the callback tests it before it touches any member through `this`.
    std::weak_ptr<int> alive = m_alive;
    // A copy, because a store that answers at once erases from m_pending while this loop is still
    // running.
    const std::set<std::string> keys = m_pending;
    if (keys.empty()) {
        if (allDone)
            allDone();
        return;
    }
    for (const std::string& key : keys) {
        m_store.ReadLater(EntryName(key),
                          [this, alive, key, apply, allDone](TKeyringStatus st, std::string secret) {
                              if (alive.expired())
                                  return;
                              if (st == TKeyringStatus::Unavailable)
                                  m_unavailable = true;
                              else if (st == TKeyringStatus::Ok && apply)
                                  apply(key, secret);
                              // Erased whatever the answer, so a missing entry or a failed read
                              // does not hold back allDone.
                              m_pending.erase(key);
                              if (m_pending.empty() && allDone)
                                  allDone();
                          });
    }
}

void TPasswordVault::WritePassword(TIniFile& ini, const std::string& key, const std::string& text) {
    if (m_pending.count(key) && text.empty() && !m_unavailable) {
        // Its entry never answered: what the keyring holds is not known, so do not remove it.
        ini.WriteString(kSectionMain, key, "");
        return;
    }
    if (!m_unavailable) {
        // The file's value is blanked only after the store reports Ok, so a failed move does not
        // lose the password.
        TKeyringStatus st =
            text.empty() ? m_store.Remove(EntryName(key)) : m_store.Write(EntryName(key), text);
        if (st == TKeyringStatus::Ok) {
            ini.WriteString(kSectionMain, key, "");
            return;
        }
        m_unavailable = true;
    }
    // Compares with what ReadPassword decoded from the file. A changed or emptied password falls
    // through and blanks the old form, so the next run does not bring back an outdated one.
    auto kept = m_oldFormKept.find(key);
    if (kept != m_oldFormKept.end() && kept->second == text && !text.empty())
        return; // the file still holds exactly this password in its old form: keep, don't lose it
    ini.WriteString(kSectionMain, key, "");
}

std::optional<std::string> TPasswordVault::TakeNotice() {
    // A call before any failure leaves m_noticeGiven false, so asking early does not use up the
    // notice.
    if (!m_unavailable || m_noticeGiven)
        return std::nullopt;
    m_noticeGiven = true;
    return std::string(kNoKeyringNotice);
}
