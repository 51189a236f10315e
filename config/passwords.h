#pragma once
// Pass and SocksPass live in the keyring, one entry per settings file and key; the settings file
// holds an empty value under their keys. Older files hold the password itself in a Base64 form
// over an alphabet order of the client's own; such a value is decoded and moved into the keyring.
// SaslPass has no older form: a value a user typed into the file is the password itself.
#include "config/password_store.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

class TIniFile;

// 64 distinct characters: the Base64 set in the client's own order.
extern const char kPasswordAlphabet[65];

// Base64 over kPasswordAlphabet with "=" fill; characters outside the alphabet decode to some
// bytes without complaint. The alphabet starts "lCtU" (indexes 0..3), so "lCtU" -> "\x00\x10\x83".
std::string DecodePassword(const std::string& text);
// The older stored form of a text (what DecodePassword reverses).
std::string EncodePassword(const std::string& text);

// Keys whose value in the file, when one is there, is the password in clear text (SaslPass).
bool StoredInClear(const std::string& key);

class TPasswordVault {
public:
    TPasswordVault(IPasswordStore& store, QString settingsFilePath);

    // The keyring's entry, else the older stored form in the file's "Main" section (then moved
    // into the keyring at once), else empty.
    std::string ReadPassword(const TIniFile& ini, const std::string& key);
    // The text becomes the keyring's entry (an empty text removes it) and the file gets an empty
    // value. Without a keyring nothing is written in the clear: the password is kept for this run
    // only; an older stored value that still holds this very password is left as it was.
    void WritePassword(TIniFile& ini, const std::string& key, const std::string& text);

    // Start-up must not wait for the keyring: after DeferReads, ReadPassword answers from the file
    // alone (an older stored form, moved into the keyring at the next write) and leaves the
    // keyring's entry to StartDeferredReads. Until a key's entry has answered, writing that key
    // leaves the keyring's entry untouched.
    void DeferReads() { m_defer = true; }
    // Asks the keyring for each key ReadPassword left open: `apply(key, secret)` for each entry
    // found, then `allDone` once every key answered or gave up. Neither runs after the vault is gone.
    void StartDeferredReads(std::function<void(const std::string& key, const std::string& secret)> apply,
                            std::function<void()> allDone);
    bool ReadsPending() const { return !m_pending.empty(); }

    bool KeyringUnavailable() const { return m_unavailable; }
    // The server window's one line about a missing keyring; given once, after the keyring first
    // failed to answer.
    std::optional<std::string> TakeNotice();

    QString EntryName(const std::string& key) const;

private:
    IPasswordStore& m_store;
    QString m_settingsPath;
    bool m_unavailable = false;
    bool m_noticeGiven = false;
    std::map<std::string, std::string> m_oldFormKept; // key -> password still in the file's old form
    bool m_defer = false;
    std::set<std::string> m_pending; // keys whose keyring entry has not answered yet
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

inline constexpr const char* kNoKeyringNotice =
    "No keyring answered: passwords are kept for this run only and are not saved.";
