#pragma once

namespace zelvor {

// Lays the program's heap on the processor's large pages, before the toolkit starts. The first picture
// is drawn into two buffers of about 1.4 MB each, the canvas's frame and the window's backing store, and
// the font database and the toolkit fill a few more megabytes. In pages of the usual 4 KB each of those
// megabytes costs some 250 faults, each a stop of the program that a virtual machine makes dear; a large
// page of 2 MB costs one. So the big buffers are taken from the heap instead of mappings of their own, and the
// heap is grown at once by a stretch that the kernel is asked to back with large pages. Where the kernel
// declines (large pages switched off or none free), the memory is ordinary memory and only the time is lost.
void layHeapOnLargePages();

} // namespace zelvor
