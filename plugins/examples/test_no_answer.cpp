/* A shared object without the Answer entry, for the client's test suite: it loads, and the
   client must never call into it. */
#include "quorvel_plugin.h"

QUORVEL_EXTERN_C __attribute__((visibility("default"))) int quorvel_test_not_a_plugin(void) {
    return 42;
}
