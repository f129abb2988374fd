#include "platform/fresh_memory.h"

namespace fresh_memory {

// Windows has no call that backs committed private memory ahead of its
// first write: the pages come as they are written.
void back_now(void*, std::size_t) {}

}  // namespace fresh_memory
