#include "input/run_command.h"

#include "text/text_codec.h"
#include "text/text_util.h"

#include <QProcess>
#include <QStringList>

namespace {

std::vector<std::string> SplitAtBlanks(const std::string& s) {
    std::vector<std::string> words;
    size_t start = 0;
    while (true) {
        size_t p = s.find(' ', start);
        words.push_back(Trim(s.substr(start, p == std::string::npos ? std::string::npos : p - start)));
        if (p == std::string::npos)
            break;
        start = p + 1;
    }
    return words;
}

} // namespace

TRunCommand SplitRunCommand(const std::string& rest) {
    std::vector<std::string> words = SplitAtBlanks(Trim(rest));
    std::string program, params;
    size_t next = 1;
    if (words.empty() || words[0].empty() || words[0][0] != '"') {
        program = words.empty() ? std::string() : words[0];
    } else {
        // Up to and including the first word whose last character is a double quote (the opening
        // word itself when it closes too: "\"x\"").
        size_t last = words.size();
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& w = words[i];
            if (!w.empty() && w.back() == '"') {
                last = i;
                break;
            }
        }
        if (last == words.size()) {
            // Never closed: every word is part of the program, and the words from the second on
            // are passed as parameters as well.
            for (const auto& w : words)
                program += w + " ";
            next = 1;
        } else {
            for (size_t i = 0; i <= last; ++i)
                program += words[i] + " ";
            next = last + 1;
        }
    }
    for (size_t i = next; i < words.size(); ++i)
        params += words[i] + " ";
    return {Trim(program), Trim(params)};
}

TProgramStart ProgramStartOf(const TRunCommand& run) {
    TProgramStart s;
    s.Program = run.Program;
    if (s.Program.size() >= 1 && s.Program.front() == '"')
        s.Program.erase(0, 1);
    if (!s.Program.empty() && s.Program.back() == '"')
        s.Program.pop_back();
    for (const QString& a : QProcess::splitCommand(ToQt(run.Parameters)))
        s.Arguments.push_back(FromQt(a));
    return s;
}

void StartProgram(const TProgramStart& start) {
    if (start.Program.empty())
        return;
    QStringList args;
    for (const auto& a : start.Arguments)
        args << ToQt(a);
    QProcess::startDetached(ToQt(start.Program), args);
}
