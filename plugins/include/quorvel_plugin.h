/*
 * Quorvel plugin interface.
 *
 * A plugin is a shared object (file name ending in ".so", any case) in the client's plugin
 * directory, <home>/Plugins/ by default. It exports one function with C linkage, "Answer", which
 * the client calls on its main thread:
 *
 *   - for every event it dispatches (PRIVMSG, NOTICE, JOIN, NICK, MODE, QUIT, PART, KICK, TOPIC,
 *     INVITE and numeric replies), including the echo of the user's own PRIVMSG and NOTICE lines;
 *   - ten times a second while connected, with six empty strings (a poll), so that a plugin can
 *     act on its own;
 *   - never again while a call into the same plugin is still running.
 *
 * Every argument points to a 256-byte buffer holding a length-prefixed string: byte 0 is the
 * length in bytes (0..255), bytes 1..length the text in UTF-8 (no terminating NUL). A text longer
 * than 255 bytes is cut to 255. The answer is taken as UTF-8 too and sent as the connection's
 * encoding says, like a typed line.
 *
 *   answer   the buffer the plugin fills; set answer[0] on every call, 0 means "no answer"
 *   text     message text (numerics: the whole reply line)
 *   target   channel or own nickname (numerics: empty)
 *   sender   sender's nickname (numerics: own nickname)
 *   own_nick the user's nickname (empty for an event that waited in the plugin's queue)
 *   command  "PRIVMSG", "NOTICE", "JOIN", ... or the three-digit number of a numeric reply
 *   prefix   the sender's full prefix, nick!user@host (numerics: empty)
 *
 * A non-empty answer is one complete protocol line without line end, e.g. "PRIVMSG #a :hello",
 * and is sent to the server as it stands at the next tick of the client's 100 ms plugin timer.
 *
 * The plugin runs inside the client's process: a crash in it ends the client. Do not let a C++
 * exception escape from Answer (the client treats one as an empty answer, but it is best not to
 * rely on unwinding through C frames).
 *
 * Build:  gcc -shared -fPIC -o myplugin.so myplugin.c
 */
#ifndef QUORVEL_PLUGIN_H
#define QUORVEL_PLUGIN_H

#include <string.h>

#ifdef __cplusplus
#define QUORVEL_EXTERN_C extern "C"
#else
#define QUORVEL_EXTERN_C
#endif

#if defined(_WIN32)
#define QUORVEL_PLUGIN_EXPORT QUORVEL_EXTERN_C __declspec(dllexport)
#else
#define QUORVEL_PLUGIN_EXPORT QUORVEL_EXTERN_C __attribute__((visibility("default")))
#endif

/* Size of every argument buffer, length byte included. */
#define QUORVEL_PSTR_SIZE 256

/* The type of the entry point, for hosts and for checking a definition against it. */
typedef void (*quorvel_answer_fn)(unsigned char* answer, const unsigned char* text,
                                  const unsigned char* target, const unsigned char* sender,
                                  const unsigned char* own_nick, const unsigned char* command,
                                  const unsigned char* prefix);

/* Copies a length-prefixed string into out as a NUL-terminated string; out must hold 256 bytes. */
static inline const char* quorvel_pstr_get(const unsigned char* pstr, char* out) {
    size_t n = pstr[0];
    memcpy(out, pstr + 1, n);
    out[n] = '\0';
    return out;
}

/* Stores a NUL-terminated string (cut to 255 characters) as a length-prefixed string. */
static inline void quorvel_pstr_set(unsigned char* pstr, const char* text) {
    size_t n = strlen(text);
    if (n > QUORVEL_PSTR_SIZE - 1)
        n = QUORVEL_PSTR_SIZE - 1;
    pstr[0] = (unsigned char)n;
    memcpy(pstr + 1, text, n);
}

/* Declares the entry point; define it with the same signature:
 *
 *   QUORVEL_PLUGIN_EXPORT void Answer(unsigned char *answer, const unsigned char *text, ...)
 */
QUORVEL_PLUGIN_EXPORT void Answer(unsigned char* answer, const unsigned char* text,
                                  const unsigned char* target, const unsigned char* sender,
                                  const unsigned char* own_nick, const unsigned char* command,
                                  const unsigned char* prefix);

#endif
