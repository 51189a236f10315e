#include "plugins/plugin_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace PluginLibrary {

void* Load(const QString& absolutePath) {
    if (!QDir::isAbsolutePath(absolutePath) || !QFileInfo(absolutePath).isFile())
        return nullptr;
    // RTLD_LOCAL keeps one plugin's symbols from resolving another's; RTLD_NOW fails at once on
    // a missing dependency instead of at the first call.
    void* h = dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!h)
        dlerror(); // a file that is no library stays unticked without a word
    return h;
}

quorvel_answer_fn FindAnswer(void* handle) {
    if (!handle)
        return nullptr;
    dlerror();
    void* sym = dlsym(handle, "Answer");
    return reinterpret_cast<quorvel_answer_fn>(sym);
}

void Unload(void* handle) {
    if (handle)
        dlclose(handle);
}

} // namespace PluginLibrary
