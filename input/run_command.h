#pragma once
// "/RUN ": the program and its parameters as the user wrote them, and the start without a shell.
#include <string>
#include <vector>

struct TRunCommand {
    std::string Program;    // may keep the double quotes the user put around it
    std::string Parameters; // the rest, one string
};

// Words split at every blank; a first word that opens with a double quote runs up to the first
// word that ends with one. Example: "\"my prog\" -v x" -> program "\"my prog\"", parameters "-v x";
// "notepad a.txt" -> "notepad", "a.txt".
TRunCommand SplitRunCommand(const std::string& rest);

// The program path and argument list handed to the process starter: surrounding quotes of the
// program are removed, the parameters are split like a command line (quotes group words; no
// shell ever sees them).
struct TProgramStart {
    std::string Program;
    std::vector<std::string> Arguments;
};
TProgramStart ProgramStartOf(const TRunCommand& run);

// Starts the program detached. Whether it started is not reported.
void StartProgram(const TProgramStart& start);
