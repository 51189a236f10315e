/*
 * Greeter: answers "!hello" in a channel or a private message with a greeting.
 *
 *   <anna> !hello         ->  PRIVMSG #chan :Hello, anna!
 *
 * Written in the subset of C that C++ also accepts, so it builds as either:
 *   gcc -shared -fPIC -I<quorvel>/plugins/include -o greeter.so greeter.c
 */
#include "quorvel_plugin.h"

#include <stdio.h>

static int starts_with_word(const char* text, const char* word) {
    size_t n = strlen(word);
    return strncmp(text, word, n) == 0 && (text[n] == '\0' || text[n] == ' ');
}

QUORVEL_PLUGIN_EXPORT void Answer(unsigned char* answer, const unsigned char* text,
                                  const unsigned char* target, const unsigned char* sender,
                                  const unsigned char* own_nick, const unsigned char* command,
                                  const unsigned char* prefix) {
    char msg[256], where[256], from[256], own[256], cmd[256], line[600];
    (void)prefix;
    answer[0] = 0; /* no answer unless we decide otherwise */

    quorvel_pstr_get(command, cmd);
    if (strcmp(cmd, "PRIVMSG") != 0)
        return; /* polls and every other event */
    quorvel_pstr_get(text, msg);
    quorvel_pstr_get(target, where);
    quorvel_pstr_get(sender, from);
    quorvel_pstr_get(own_nick, own);
    if (own[0] != '\0' && strcmp(from, own) == 0)
        return; /* our own lines come back as events too */
    if (!starts_with_word(msg, "!hello"))
        return;
    /* A channel message is answered in the channel, a private one to its sender. */
    if (where[0] == '#' || where[0] == '&')
        snprintf(line, sizeof line, "PRIVMSG %s :Hello, %s!", where, from);
    else
        snprintf(line, sizeof line, "PRIVMSG %s :Hello, %s!", from, from);
    quorvel_pstr_set(answer, line);
}
