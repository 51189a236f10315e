#pragma once
// The platform's dynamic loader, for plugin files only.
#include "plugins/include/quorvel_plugin.h"

#include <QString>

namespace PluginLibrary {
// Loads the shared object at an absolute path (a relative one is refused, so the loader never
// searches its own directories). Returns the handle or nullptr.
void* Load(const QString& absolutePath);
// The address of the "Answer" export, or nullptr.
quorvel_answer_fn FindAnswer(void* handle);
void Unload(void* handle);
} // namespace PluginLibrary
