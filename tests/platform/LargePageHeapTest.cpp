/*
 * Checks on Linux that buffers as large as the game's, allocated after layHeapOnLargePages, lie in
 * mappings that the kernel has marked for large pages.
 */
#include "qt/platform/LargePageHeap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace zelvor;

namespace {

// The flags the kernel keeps for the mapping that holds `address`, as /proc/self/smaps names them.
std::string mappingFlags(const void* address)
{
    const auto wanted = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        // Only a mapping's header line starts with two hexadecimal addresses joined by a dash; its
        // details follow until the next header. The end address is exclusive.
        if (range >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= wanted && wanted < end;
        } else if (inside && line.starts_with("VmFlags:")) {
            return line;
        }
    }
    return {};
}

TEST(LargePageHeap, theBuffersOfTheFirstPictureLieInMemoryAdvisedForLargePages)
{
    if (!std::filesystem::exists("/sys/kernel/mm/transparent_hugepage/enabled"))
        GTEST_SKIP() << "this kernel has no large pages for ordinary memory";
    // Has to run before the buffers are allocated.
    layHeapOnLargePages();
    // The window's backing store and the canvas's frame.
    std::vector<std::uint32_t> backingStore(689 * 514, 1);
    // At 4 bytes a pixel both blocks take about 1.4 MB.
    std::vector<std::uint32_t> frame(688 * 496, 2);
    for (const std::vector<std::uint32_t>* block : {&backingStore, &frame}) {
        const std::string flags = mappingFlags(block->data());
        // The space makes "hg" match from the start of a flag. An address found in no mapping
        // gives an empty string and fails too.
        EXPECT_NE(flags.find(" hg"), std::string::npos) << block->size() << " pixels: " << flags;
    }
}

} // namespace
