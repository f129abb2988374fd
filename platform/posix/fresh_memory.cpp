#include "platform/fresh_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace fresh_memory {

void back_now(void* data, std::size_t size) {
#ifdef MADV_POPULATE_WRITE
  static const auto PAGE = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(data);
  // madvise takes whole pages: those inside the range.
  const uintptr_t first = (start + PAGE - 1) & ~(PAGE - 1);
  const uintptr_t end = (start + size) & ~(PAGE - 1);
  if (end <= first) return;
  // Memory the allocator gives again is backed already: asking would walk
  // its pages for nothing. Its first page tells.
  unsigned char resident = 0;
  if (mincore(reinterpret_cast<void*>(first), PAGE, &resident) == 0 && (resident & 1) != 0) return;
  // A kernel without it refuses, and the pages come as they are written.
  madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace fresh_memory
