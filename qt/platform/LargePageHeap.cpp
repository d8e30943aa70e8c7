#include "qt/platform/LargePageHeap.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>

namespace zelvor {

namespace {

constexpr std::uintptr_t largePage = std::uintptr_t{2} << 20;
// The game's heap holds some 6 MB once its window is painted.
constexpr std::size_t preparedHeap = std::size_t{16} << 20;
// Blocks up to this size come from the heap: both picture buffers, and more.
constexpr int largestHeapBlock = 24 << 20;

// The part of the heap below its first large page, kept out of use. A volatile, which the compiler may not
// drop together with the allocation that nothing reads.
void* volatile setAside = nullptr;

} // namespace

void layHeapOnLargePages()
{
    // Both before the first large block: a block taken from a mapping of its own would raise the size from
    // which blocks are mapped, and a heap given back to the system would lose the advice below.
    if (!mallopt(M_MMAP_THRESHOLD, largestHeapBlock) || !mallopt(M_TRIM_THRESHOLD, 2 * largestHeapBlock))
        return;
    // Growing the heap by one block and freeing it again leaves that stretch at the heap's top, from where
    // the blocks that follow are cut.
    void* block = std::malloc(preparedHeap + largePage);
    if (!block)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t firstPage = (start + largePage - 1) / largePage * largePage;
    const std::uintptr_t end = (start + preparedHeap + largePage) / largePage * largePage;
    (void)madvise(reinterpret_cast<void*>(firstPage), end - firstPage, MADV_HUGEPAGE);
    std::free(block);
    // The stretch below the first large page is set aside for good, untouched, so that the blocks that
    // follow begin on that page: in a large page's span that already holds small pages, the kernel keeps
    // to small pages.
    if (firstPage > start)
        setAside = std::malloc(firstPage - start);
}

} // namespace zelvor
