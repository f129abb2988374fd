#pragma once
// New memory about to be filled by the read of a large file. The system
// backs a page of new memory only when it is first written, with a fault
// for each page (some 2 us apiece on a virtual machine, so 1.3 ms for the
// 2.4 MB of a large network's files); asked beforehand, it backs the whole
// range in one call, for a fraction of that.

#include <cstddef>

namespace fresh_memory {

// Backs the whole pages of [data, data + size) now where the system can;
// a hint, which changes nothing of the memory's contents.
void back_now(void* data, std::size_t size);

}  // namespace fresh_memory
