/*
 * Ties the settings path, password store and vault together, so that plain values load at once and
 * passwords may arrive later through a callback.
 */
#include "config/settings_store.h"

#include "config/settings_table.h"

TSettingsStore::TSettingsStore(const QStringList& args, std::unique_ptr<IPasswordStore> store)
    : m_path(ChooseSettingsFilePath(args)), m_store(store ? std::move(store) : MakeKeyringStore()),
      m_vault(*m_store, m_path) {}

void TSettingsStore::Load(TSettings& s, std::function<void()> passwordsReady) {
    // Must come before LoadSettings, which reads the secret keys through the vault.
    m_vault.DeferReads();
    LoadSettings(s, m_path, m_vault);
    m_vault.StartDeferredReads(
        [&s](const std::string& key, const std::string& secret) {
            const TSettingDecl* d = FindSettingDecl(key);
            auto f = d ? std::get_if<std::string TSettings::*>(&d->field) : nullptr;
            // A value entered before the answer arrived wins; an undeclared key is ignored.
            if (f && (s.*(*f)).empty())
                s.*(*f) = secret;
        },
        std::move(passwordsReady));
}

bool TSettingsStore::Save(const TSettings& s, const TSaveContext& ctx, QString* error) {
    return SaveSettings(s, m_path, m_vault, ctx, error);
}
