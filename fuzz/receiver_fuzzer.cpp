// kelrecv's reading of a received update message: the input is the message
// file. Whatever it holds, kelrecv either writes exactly the body the header's
// length announces (cut at the end of the file) under the name of its minor
// type and deletes the message, or refuses and leaves the message alone.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "kelrecv/receiver.h"
#include "packet/packet.h"

using packet::MAX_UPDATE_BODY;
using packet::MESSAGE_LENGTH_OFFSET;
using packet::MESSAGE_MINOR_TYPE_OFFSET;
using packet::update_file_name;
using packet::UPDATE_HEADER_SIZE;

namespace {

// The network software names a message file with ten characters.
constexpr char MESSAGE_NAME[] = "a1b2c3d4.0";

std::string lower_case(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return name;
}

uint32_t field_at(std::string_view message, std::size_t offset, std::size_t bytes) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    value |= static_cast<uint32_t>(static_cast<uint8_t>(message[offset + i])) << (8 * i);
  }
  return value;
}

void check_refused(int code) {
  fuzz::check(code == 1, "a message without a usable header is refused");
  fuzz::check(fuzz::file_exists(MESSAGE_NAME), "a refused message is kept");
}

void check_received(std::string_view message, int code, uint32_t length) {
  const auto minor_type = static_cast<uint16_t>(field_at(message, MESSAGE_MINOR_TYPE_OFFSET, 2));
  const std::string output = lower_case(update_file_name(minor_type));
  fuzz::check(code == 0, "a message with a usable header is received");
  fuzz::check(!fuzz::file_exists(MESSAGE_NAME), "a received message is deleted");
  const std::size_t end = std::min<std::size_t>(message.size(), length);
  const std::string_view body = message.substr(UPDATE_HEADER_SIZE, end - UPDATE_HEADER_SIZE);
  fuzz::check(fuzz::read_file(output) == body, "the output file holds the announced body");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::clear_work_dir();
  const std::string_view message(reinterpret_cast<const char*>(data), data == nullptr ? 0 : size);
  fuzz::write_file(MESSAGE_NAME, message);
  const std::string path = fuzz::work_dir() + MESSAGE_NAME;
  const int code = receive_update(path.c_str());

  if (message.size() < static_cast<std::size_t>(UPDATE_HEADER_SIZE)) {
    check_refused(code);
    return 0;
  }
  // Only the low 16 bits of the copied length count.
  const uint32_t length = field_at(message, MESSAGE_LENGTH_OFFSET, 2);
  if (length < UPDATE_HEADER_SIZE || length > MAX_UPDATE_BODY + UPDATE_HEADER_SIZE) {
    check_refused(code);
  } else {
    check_received(message, code, length);
  }
  return 0;
}
