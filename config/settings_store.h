#pragma once
// What the shell holds for the settings between start-up and shutdown: the file chosen from the
// command line, the keyring, and the password vault over both.
//
//   TSettingsStore store(QCoreApplication::arguments().mid(1));
//   store.Load(client.Settings());
//   if (auto note = store.TakeKeyringNotice()) ShowLine(server window, *note);
//   ...
//   if (!store.Save(client.Settings(), ctx, &error)) qWarning() << error;
#include "config/passwords.h"
#include "config/settings_file.h"

#include <memory>
#include <optional>

class TSettingsStore {
public:
    // args: the command line without the program name. A store may be given for tests.
    explicit TSettingsStore(const QStringList& args, std::unique_ptr<IPasswordStore> store = nullptr);

    const QString& Path() const { return m_path; }
    // Reads the file at once; the keyring's passwords follow from the event loop (start-up never
    // waits for the keyring) into `s`, unless a value was set meanwhile, and `passwordsReady` runs
    // once all have answered or given up. `s` must outlive the store's event-loop turns.
    void Load(TSettings& s, std::function<void()> passwordsReady = {});
    bool PasswordsPending() const { return m_vault.ReadsPending(); }
    bool Save(const TSettings& s, const TSaveContext& ctx, QString* error = nullptr);
    // The one line for the server window when no keyring answered; empty after the first call.
    std::optional<std::string> TakeKeyringNotice() { return m_vault.TakeNotice(); }

private:
    QString m_path;
    std::unique_ptr<IPasswordStore> m_store;
    TPasswordVault m_vault;
};
