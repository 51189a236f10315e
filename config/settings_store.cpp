#include "config/settings_store.h"

TSettingsStore::TSettingsStore(const QStringList& args, std::unique_ptr<IPasswordStore> store)
    : m_path(ChooseSettingsFilePath(args)), m_store(store ? std::move(store) : MakeKeyringStore()),
      m_vault(*m_store, m_path) {}

void TSettingsStore::Load(TSettings& s) {
    LoadSettings(s, m_path, m_vault);
}

bool TSettingsStore::Save(const TSettings& s, const TSaveContext& ctx, QString* error) {
    return SaveSettings(s, m_path, m_vault, ctx, error);
}
