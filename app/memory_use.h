#pragma once
// How the process holds its memory: set up once in main() before anything allocates much, and a
// hand-back of freed heap to the system after a large release (a view emptied, a window closed).

// Called first thing in main().
void SetUpProcessMemory();
// Returns the free pages of every malloc arena to the system; cheap enough after each large release.
void ReturnFreedMemory();
