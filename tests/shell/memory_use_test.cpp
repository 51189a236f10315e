// The hand-back of freed heap: memory freed below blocks still in use leaves the process only
// through ReturnFreedMemory, and the threshold variant leaves a small amount alone.
#include "app/memory_use.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {
long ResidentKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// 24 MB in small blocks, all freed but the last, which pins the top of the heap.
std::vector<char*> FreedBelowALiveBlock() {
    std::vector<char*> blocks;
    for (int i = 0; i < 24 * 1024; ++i) {
        char* p = static_cast<char*>(std::malloc(1000));
        std::memset(p, i, 1000);
        blocks.push_back(p);
    }
    for (size_t i = 0; i + 1 < blocks.size(); ++i)
        std::free(blocks[i]);
    return {blocks.back()};
}
} // namespace

TEST(MemoryUse, FreedHeapBelowALiveBlockGoesBackToTheSystem) {
    SetUpProcessMemory();
    std::vector<char*> live = FreedBelowALiveBlock();
    EXPECT_GT(HeldFreeBytes(), 20u * 1024 * 1024);
    EXPECT_FALSE(ReturnFreedMemoryOver(HeldFreeBytes() + 1));
    const long before = ResidentKb();
    EXPECT_TRUE(ReturnFreedMemoryOver(1024 * 1024));
    EXPECT_LT(ResidentKb(), before - 16 * 1024);
    for (char* p : live)
        std::free(p);
}
