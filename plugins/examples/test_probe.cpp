/*
 * A plugin for the client's own test suite: it answers in a form the tests can read back.
 *
 * Events are answered with "PRIVMSG #log :" + the six strings joined by "|" (except events for
 * #log itself, so its own echo stays quiet). A copy whose file name starts with "tick" answers
 * every poll with "PRIVMSG #a :tick" instead and no events. The text "!throw" makes it throw a
 * C++ exception out of Answer; "!sleep" makes it take 2.3 s to answer nothing.
 */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include "quorvel_plugin.h"

#include <dlfcn.h>
#include <stdexcept>
#include <stdio.h>
#include <unistd.h>

static int is_ticker(void) {
    static int known = -1;
    if (known < 0) {
        Dl_info info;
        known = 0;
        if (dladdr((void*)&is_ticker, &info) && info.dli_fname) {
            const char* base = strrchr(info.dli_fname, '/');
            base = base ? base + 1 : info.dli_fname;
            known = strncmp(base, "tick", 4) == 0;
        }
    }
    return known;
}

QUORVEL_PLUGIN_EXPORT void Answer(unsigned char* answer, const unsigned char* text,
                                  const unsigned char* target, const unsigned char* sender,
                                  const unsigned char* own_nick, const unsigned char* command,
                                  const unsigned char* prefix) {
    char f[6][256], line[1600];
    const unsigned char* args[6] = {text, target, sender, own_nick, command, prefix};
    int poll = 1;
    for (int i = 0; i < 6; ++i) {
        quorvel_pstr_get(args[i], f[i]);
        if (f[i][0] != '\0')
            poll = 0;
    }
    answer[0] = 0;
    if (strcmp(f[0], "!sleep") == 0) {
        usleep(2300 * 1000);
        return;
    }
    if (strcmp(f[0], "!throw") == 0) {
        quorvel_pstr_set(answer, "PRIVMSG #log :half-written");
        throw std::runtime_error("probe");
    }
    if (is_ticker()) {
        if (poll)
            quorvel_pstr_set(answer, "PRIVMSG #a :tick");
        return;
    }
    if (poll || strcmp(f[1], "#log") == 0)
        return;
    snprintf(line, sizeof line, "PRIVMSG #log :%s|%s|%s|%s|%s|%s", f[0], f[1], f[2], f[3], f[4], f[5]);
    quorvel_pstr_set(answer, line);
}
