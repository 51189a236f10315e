/*
 * Holds the command table and turns a template plus typed arguments into a command line.
 * TemplateCommandWord supplies the word by which a typed command finds its row, and ExpandTemplate
 * then fills that row's placeholders from the blank-separated arguments. CommandDialogInput works
 * on the argument text alone, completing it for the join and part rows.
 */
#include "input/command_templates.h"

#include "text/text_util.h"

#include <vector>

// Rows are addressed by position, through CommandIndex and through kJoinTemplate and
// kPartTemplate, so moving one means checking those. The digit after "%%P" is not read:
// placeholders are filled from left to right.
const std::array<TCommandTemplate, kCommandTemplateCount> CommandTemplates{{
    {"Join1", "Join", "Ctrl+J", "<channel> [<password>]", "JOIN %%P1 %%P2",
     "Enter the name of the channel you would like to join"},
    {"Part1", "Part", "Ctrl+P", "<channel> [<message>]", "PART %%P1 :%%P2",
     "To leave a channel, specify its name"},
    {"List1", "List", "Ctrl+L", "[<channel>]", "LIST %%P", "Channel list with their topics"},
    {"opic2", "Topic", "", "<channel> [<topic>]", "TOPIC %%P1 :%%P2", "Change channel topic"},
    {"Nick1", "Nick", "", "<nickname>", "NICK %%P", "Change user's nickname"},
    {"Kick1", "Kick", "", "<channel> <user> [<comment>]", "KICK %%P1 %%P2 :%%P3",
     "Kick user from specified channel"},
    {"Invite1", "Invite", "", "<nickname> <channel>", "INVITE %%P1 %%P2", "Invite user to +i channel"},
    {"Notice1", "Notice", "", "<nickname> <text>", "NOTICE %%P1 :%%P2",
     "Notice user. It's like a private message w/o reply"},
    {"Away1", "Away", "", "[message]", "AWAY :%%P", "Specify away message. Leave blank to set away off"},
    {"Names1", "Names", "Ctrl+N", "[<channel>]", "NAMES %%P", "Show list of users on specified channel"},
    {"Whowas1", "Whois", "", "[server] <nickname>[,<nickname>[,...]]", "WHOIS %%P1 %%P2 %%P3",
     "Who is that ugly guy :)"},
    {"Mode2", "Mode", "", "<channel> {[+|-]|o|p|s|i|t|n|b|v} [<limit>] [<nickname>] [<ban mask>]",
     "MODE %%P1 %%P2 %%P3 %%P4", "Change channel or user MODE"},
    {"Quit1", "Quit", "Ctrl+Q", "[message]", "QUIT :%%P", "Quits the current session"},
    {"Finger1", "Finger", "", "<nickname>", "F %%P", "CTCP FINGER"},
    {"Ping1", "Ping", "", "<nickname>", "P %%P", "CTCP PING"},
    {"ime1", "Time", "", "<nickname>", "T %%P", "CTCP TIME"},
    {"Version1", "Version", "", "<nickname>", "V %%P", "CTCP VERSION"},
    {"ClientInfo1", "Client Info", "", "<nickname>", "C %%P", "CTCP CLIENTINFO"},
    {"Sound3", "Sound", "", "<nickname>", "S %%P", "CTCP SOUND"},
}};

// Keeps the blank: "LIST %%P" gives "LIST ", so a longer word such as "LISTEN" does not match.
std::string TemplateCommandWord(const char* templ) {
    std::string t = templ;
    size_t blank = t.find(' ');
    return blank == std::string::npos ? t : t.substr(0, blank + 1);
}

namespace {

// Every blank ends a word, so runs of blanks give empty words; a trailing blank adds none.
// "a  b" -> ("a", "", "b"); " a" -> ("", "a"); "a " -> ("a").
std::vector<std::string> SplitTemplateWords(const std::string& a) {
    std::vector<std::string> words;
    std::string current;
    for (char c : a) {
        if (c == ' ') {
            words.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty())
        words.push_back(current);
    return words;
}

} // namespace

std::string ExpandTemplate(const std::string& templ, const std::string& args) {
    // A single leading slash marks the arguments as a complete command that replaces the template:
    // "/WHO #a" gives "WHO #a".
    if (args.size() >= 2 && args[0] == '/' && args[1] != '/')
        return args.substr(1);

    std::string t = templ;
    std::vector<std::string> words = SplitTemplateWords(args);
    // Templates bring their own colon, so one typed in front of a word is dropped; otherwise
    // ":bye" in "PART %%P1 :%%P2" would become "::bye".
    for (auto& w : words)
        if (!w.empty() && w[0] == ':')
            w.erase(0, 1);

    // Each search starts again at the beginning, so a word that itself holds "%%P" is filled like
    // a placeholder. Every pass removes three characters and inserts at most one word, and each
    // word is inserted once, so the loop ends.
    size_t k = 0;
    for (size_t p; (p = t.find("%%P")) != std::string::npos; ++k) {
        t.erase(p, 3);
        const std::string word = k < words.size() ? words[k] : std::string();
        if (p >= t.size())
            t += word;
        else if (t[p] != ' ') {
            // The character left at p is the placeholder's digit, which the word replaces. "KICK
            // %%P1 %%P2 :%%P3" with "#a bob get out" becomes "KICK #a bob :get", and the loop
            // further down adds " out".
            t.erase(p, 1);
            t.insert(p, word);
        } else {
            t.insert(p + 1, word);
        }
    }
    // Empty words count here too, which keeps double blanks in a message: "one  two" comes out
    // with both.
    for (; k < words.size(); ++k)
        t += " " + words[k];

    // A colon with nothing behind it is an unused last parameter: "PART #a :" becomes "PART #a".
    size_t colon = t.find(':');
    if (colon != std::string::npos && colon + 1 == t.size())
        t.erase(colon);
    return Trim(t);
}

std::string CommandDialogInput(const std::string& e, int commandIndex, const std::string& activeWindowName,
                               const std::string& chanTypes) {
    auto channel = [&chanTypes](const std::string& name) {
        return !name.empty() && chanTypes.find(name[0]) != std::string::npos;
    };
    std::string input = e;
    // A name without a channel prefix gets one: "linux" becomes "#linux", while "&local" stays as
    // it is if chanTypes contains "&".
    if (!e.empty() && !channel(e) && commandIndex == kJoinTemplate)
        input = "#" + e;
    // An empty part request means the current channel; if the active window is not a channel, the
    // input stays empty.
    if (e.empty() && commandIndex == kPartTemplate && channel(activeWindowName))
        input = activeWindowName;
    return input;
}
