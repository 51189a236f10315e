#pragma once
// How the process holds its memory: set up once in main() before anything allocates much, and a
// hand-back of freed heap to the system after a large release (a view emptied, a window closed).
#include <cstddef>

// Called first thing in main() (and again by the main window, for programs without that main()).
void SetUpProcessMemory();
// Returns the free pages of every malloc arena to the system; cheap enough after each large release.
void ReturnFreedMemory();
// Bytes freed inside the malloc arenas and still held by the process.
std::size_t HeldFreeBytes();
// Hands the freed heap back when more than `atLeast` bytes of it are held; true when it did.
bool ReturnFreedMemoryOver(std::size_t atLeast);
