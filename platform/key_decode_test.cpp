// What terminals send, decoded into DOS keyboard bytes.
#include "platform/key_decode.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_key_bytes.h"

namespace {

using keytest::ext;
using keytest::hex;

// Appends whole strings, not C strings, because an extended key begins with a 0 byte that would
// end a C string.
std::string cat(std::initializer_list<std::string> parts) {
  std::string out;
  for (const auto& part : parts) out.append(part);
  return out;
}

// One key has several spellings, depending on the terminal: Up comes as "[A" or "OA" after the
// Escape. A modifier is dropped, so "[1;5A" is still plain Up (0x48), and Escape before a letter
// gives that letter's Alt scan code, x being 0x2D.
TEST(KeyDecode, EscapeSequencesOfCommonTerminals) {
  const struct {
    const char* sequence;
    int scan;
  } cases[] = {
      {"\x1b[A", 0x48},   {"\x1bOA", 0x48},   {"\x1b[1;5A", 0x48}, {"\x1b[B", 0x50},
      {"\x1bOB", 0x50},   {"\x1b[D", 0x4B},   {"\x1b[C", 0x4D},    {"\x1b[H", 0x47},
      {"\x1bOH", 0x47},   {"\x1b[1~", 0x47},  {"\x1b[7~", 0x47},   {"\x1b[F", 0x4F},
      {"\x1bOF", 0x4F},   {"\x1b[4~", 0x4F},  {"\x1b[8~", 0x4F},   {"\x1b[5~", 0x49},
      {"\x1b[6~", 0x51},  {"\x1b[2~", 0x52},  {"\x1b[3~", 0x53},   {"\x1bOP", 0x3B},
      {"\x1b[11~", 0x3B}, {"\x1b[[A", 0x3B},  {"\x1bOS", 0x3E},    {"\x1b[1;2P", 0x3B},
      {"\x1b[15~", 0x3F}, {"\x1b[[E", 0x3F},  {"\x1b[17~", 0x40},  {"\x1b[21~", 0x44},
      {"\x1b[23~", 0x85}, {"\x1b[24~", 0x86}, {"\x1b[Z", 0x0F},    {"\x1bx", 0x2D},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex(key_decode::decode_sequence(c.sequence)), hex(ext(c.scan))) << hex(c.sequence);
  }
}

TEST(KeyDecode, SequencesOfNoKnownKeyGiveNothing) {
  // A lone Escape is among them: decode_sequence does not know it as a key, and RawDecoder
  // delivers it by its delay instead.
  for (const char* sequence : {"\x1b[99~", "\x1b[M", "\x1b", "", "A", "\x1b!", "\x1bOz"}) {
    EXPECT_EQ(key_decode::decode_sequence(sequence), "") << hex(sequence);
  }
}

TEST(KeyDecode, EveryCommonSequenceIsAnExtendedKey) {
  for (const auto& sequence : key_decode::common_sequences()) {
    const std::string dos = key_decode::decode_sequence(sequence);
    // Checked first and fatally, since the first character of an empty string also reads as 0 and
    // would pass the next check.
    ASSERT_EQ(dos.size(), 2u) << hex(sequence);
    EXPECT_EQ(dos[0], '\0') << hex(sequence);
  }
}

// The euro sign has no place in the PC character set and gives -1.
TEST(KeyDecode, TypedUnicodeBecomesItsPcByte) {
  const struct {
    char32_t code;
    int byte;
  } cases[] = {{U'a', 'a'},       {U'\u00E9', 0x82}, {U'\u2591', 0xB0},
               {U'\u00A0', 0xFF}, {U'\u20AC', -1},   {U'\u00DF', 0xE1}};
  for (const auto& c : cases) EXPECT_EQ(key_decode::byte_for_unicode(c.code), c.byte);
}

// Feeds bytes that all arrive at `at_ms` and returns what came out.
std::string feed(key_decode::RawDecoder& decoder, std::string_view bytes, long at_ms) {
  // Only the output is new for each call; a sequence begun in one call stays pending in the
  // decoder for the next.
  std::string out;
  for (const char c : bytes) decoder.feed(static_cast<uint8_t>(c), at_ms, out);
  return out;
}

// Unfinished input costs no later key: "[1" after an Escape is dropped when the carriage return
// breaks it off, and a UTF-8 lead byte followed by x yields just the x.
TEST(RawDecoder, KeysAsARawTerminalSendsThem) {
  const struct {
    std::string bytes;
    std::string dos;
  } cases[] = {
      {"q", "q"},
      {"\r", "\r"},
      {"\x7f", "\b"},
      {"\b", "\b"},
      {"\x03\x0f", "\x03\x0f"},
      {"\x1b[A", ext(0x48)},
      {"a\x1bOPb", cat({"a", ext(0x3B), "b"})},
      {"\x1b[24~\x1b[3~", cat({ext(0x86), ext(0x53)})},
      {"\x1b[1\r", "\r"},  // a broken sequence is dropped, the key after it is kept
      {"\x1bk", ext(0x25)},
      {"\xc3\xa9", "\x82"},
      {"\xe2\x96\x91", "\xb0"},
      {"\xc3x", "x"},
  };
  for (const auto& c : cases) {
    key_decode::RawDecoder decoder(35, true);
    std::string out = feed(decoder, c.bytes, 1000);
    // All bytes arrive at the same time, so the delay never runs out; flush brings out whatever is
    // still held.
    decoder.flush(out);
    EXPECT_EQ(hex(out), hex(c.dos)) << hex(c.bytes);
  }
}

TEST(RawDecoder, ALoneEscapeIsTheEscapeKeyOnceTheDelayHasPassed) {
  key_decode::RawDecoder decoder(35, true);
  std::string out = feed(decoder, "\x1b", 1000);
  EXPECT_EQ(out, "");
  EXPECT_TRUE(decoder.pending());
  // The Escape came at 1000 and the delay is 35, so 1035 is the first moment it counts as alone:
  // expire at 1020 changes nothing, and at exactly 1035 it delivers the key.
  EXPECT_EQ(decoder.deadline_ms(), 1035);
  decoder.expire(1020, out);
  EXPECT_EQ(out, "");
  decoder.expire(1035, out);
  EXPECT_EQ(out, "\x1b");
  EXPECT_FALSE(decoder.pending());
}

TEST(RawDecoder, BytesAfterTheDelayAreNoSequence) {
  key_decode::RawDecoder decoder(35, true);
  std::string out = feed(decoder, "\x1b", 1000);
  // No expire is called in between: feed itself must see that 100 ms exceed the delay, give out
  // the old Escape and take these two as ordinary keys.
  out += feed(decoder, "[A", 1100);
  EXPECT_EQ(out, "\x1b[A");
}

// The second Escape must neither swallow the first nor join it as a sequence; it waits out its own
// delay until expire.
TEST(RawDecoder, EscapePressedTwiceGivesTwoEscapes) {
  key_decode::RawDecoder decoder(35, true);
  std::string out = feed(decoder, "\x1b\x1b", 1000);
  decoder.expire(1100, out);
  EXPECT_EQ(out, "\x1b\x1b");
}

TEST(RawDecoder, WithoutUtf8HighBytesPassAsTheyAre) {
  key_decode::RawDecoder decoder(35, false);
  // The two bytes that make one é in UTF-8 stay two keys here.
  EXPECT_EQ(hex(feed(decoder, "\xc3\xa9", 0)), hex("\xc3\xa9"));
}

}  // namespace
