// Arbitrary bytes as a settings file: every read value stays within the length limit (in characters), the
// text the file would save reads back to the same values, and a key just written reads back as written.
#include "config/ini_file.h"
#include "text/utf8.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// One file per process, removed when the run ends.
struct TScratch {
    QString Path = QDir::temp().filePath(QStringLiteral("quorvel-fuzz-ini-%1.ini").arg(getpid()));
    ~TScratch() { QFile::remove(Path); }
};

const QString& ScratchPath() {
    static const TScratch scratch;
    return scratch.Path;
}

void WriteScratch(const std::string& bytes) {
    // A new file each time: truncating one in place makes ext4 flush it to disk on close.
    QFile::remove(ScratchPath());
    QFile f(ScratchPath());
    if (!f.open(QIODevice::WriteOnly))
        std::abort();
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// "[name]" -> "name" (untrimmed is fine: lookups trim and ignore case).
std::string HeaderName(const std::string& line) {
    size_t open = line.find('['), close = line.find(']');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return {};
    return line.substr(open + 1, close - open - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    WriteScratch(bytes);
    TIniFile ini(ScratchPath());

    // Every key the text seems to hold, under the section it seems to be in.
    std::vector<std::pair<std::string, std::string>> keys;
    std::string section;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? bytes.size() : end + 1;
        if (std::string h = HeaderName(line); !h.empty()) {
            section = h;
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq);
        keys.emplace_back(section, key);
        // The limit counts characters: an older Windows-1251 file's letters take two or three
        // bytes each once read.
        if (Utf8Length(ini.ReadString(section, key, "")) > kIniValueLimit)
            std::abort();
        ini.ReadInteger(section, key, 7);
        ini.ReadBool(section, key, true);
    }

    // What the file would save reads back to the same values.
    WriteScratch(ini.Text());
    const TIniFile reread(ScratchPath());
    for (const auto& [sec, key] : keys)
        if (reread.ReadString(sec, key, "-") != ini.ReadString(sec, key, "-"))
            std::abort();

    // A key written into whatever is there reads back as written.
    ini.WriteString("Fuzz", "Written", "a value");
    ini.WriteInteger("Fuzz", "Number", 42);
    if (ini.ReadString("fuzz", "WRITTEN", "") != "a value" || ini.ReadInteger("Fuzz", "number", 0) != 42)
        std::abort();
    return 0;
}
