#include "app/memory_use.h"

#include <QThreadPool>

#include <malloc.h>

void SetUpProcessMemory() {
    // One heap for every thread: lines are made on the reader thread and freed on the main thread,
    // and a second arena only keeps its own high-water mark of them.
    mallopt(M_ARENA_MAX, 1);
    // Fixed thresholds (the defaults grow with each large free, then keep up to 64 MB unreturned):
    // large blocks are mapped on their own and go back to the system when freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
    // Qt's image conversions split large images over the global pool, one thread per core, each
    // with its own stack; two are as fast for one window's paints.
    QThreadPool::globalInstance()->setMaxThreadCount(2);
}

void ReturnFreedMemory() {
    malloc_trim(0);
}

std::size_t HeldFreeBytes() {
    return mallinfo2().fordblks;
}

bool ReturnFreedMemoryOver(std::size_t atLeast) {
    if (HeldFreeBytes() <= atLeast)
        return false;
    ReturnFreedMemory();
    return true;
}
