// Backing memory ahead of a read is a hint: what the memory holds stays.

#include "platform/fresh_memory.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

namespace {

TEST(FreshMemory, BackingKeepsWhatTheMemoryHolds) {
  constexpr std::size_t SIZE = 3 * 1024 * 1024 + 123;
  // Fresh memory, as a large read gets it, and the same memory written.
  std::string text;
  text.reserve(SIZE);
  fresh_memory::back_now(text.data(), SIZE);
  text.resize(SIZE);
  EXPECT_EQ(text.find_first_not_of('\0'), std::string::npos);
  for (std::size_t i = 0; i < SIZE; ++i) text[i] = static_cast<char>('a' + i % 26);
  const std::string before = text;
  fresh_memory::back_now(text.data(), SIZE);
  fresh_memory::back_now(text.data() + 1, SIZE - 2);
  EXPECT_EQ(text, before);
  fresh_memory::back_now(nullptr, 0);
}

}  // namespace
