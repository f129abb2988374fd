#include "kelrecv/receiver.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "packet/packet.h"
#include "platform/dos_file.h"

using packet::MAX_UPDATE_BODY;
using packet::update_file_name;
using packet::UPDATE_HEADER_SIZE;
using packet::UpdateHeader;

namespace {

// The network software names a message file with ten characters; what is in
// front of them is its directory.
constexpr std::size_t MESSAGE_NAME_LENGTH = 10;
constexpr uint32_t MAX_MESSAGE_LENGTH = MAX_UPDATE_BODY + UPDATE_HEADER_SIZE;

void refuse(std::string_view argument, const char* reason) {
  std::fprintf(stderr, "KEL: %.*s %s; not received\n", static_cast<int>(argument.size()),
               argument.data(), reason);
}

// The message's own length, header included: only the low 16 bits travel far
// enough to matter, as no sender writes more than 30,098.
uint32_t copied_length(const UpdateHeader& header) {
  return header.net_header.length & 0xFFFFu;
}

// Refuses, with a line on standard error, a header that was cut short or
// whose length no sender produces: such a body could not be held.
bool read_update_header(dos::File& message, std::string_view argument, UpdateHeader& header) {
  const long got = message.read(&header, sizeof header);
  if (got < 0) {
    refuse(argument, "cannot be read");
    return false;
  }
  if (got != UPDATE_HEADER_SIZE) {
    refuse(argument, "is shorter than an update header");
    return false;
  }
  const uint32_t length = copied_length(header);
  if (length < UPDATE_HEADER_SIZE || length > MAX_MESSAGE_LENGTH) {
    refuse(argument, "carries an impossible length");
    return false;
  }
  return true;
}

std::string output_path(std::string_view argument, const char* name) {
  const std::size_t directory_length =
      argument.size() > MESSAGE_NAME_LENGTH ? argument.size() - MESSAGE_NAME_LENGTH : 0;
  return std::string(argument.substr(0, directory_length)) + name;
}

// A message stored at the very name of the file it carries ("./SUBS.LST" with
// an update of SUBS.LST) would be replaced by the output and the output then
// deleted as the message: nothing would be left, yet all would look well.
bool is_the_message_itself(const dos::File& message, const std::string& path) {
  return dos::is_same_file(message, path);
}

// The newest update of a kind replaces the older file. Created exclusively,
// so that whatever appears at the name after the delete (a symbolic link
// above all) is never written through.
bool create_output_file(dos::File& output, const std::string& path) {
  dos::remove_file(path);
  return output.open(path, dos::OpenMode::create_exclusive);
}

// A message that ends early gives a shorter file.
bool copy_body(dos::File& message, dos::File& output, std::size_t body_length) {
  std::array<uint8_t, MAX_UPDATE_BODY> body;
  const long got = message.read(body.data(), body_length);
  if (got < 0) return false;
  return output.write(body.data(), static_cast<std::size_t>(got)) == got;
}

}  // namespace

int receive_update(const char* argument) {
  if (argument == nullptr) return 1;
  const std::string_view message_path(argument);
  dos::File message;
  if (!message.open(message_path, dos::OpenMode::read_only)) return 1;
  UpdateHeader header{};
  if (!read_update_header(message, message_path, header)) return 1;

  const char* name = update_file_name(header.net_header.minor_type);
  std::fputs("KEL: Network update recived\n", stdout);
  std::fflush(stdout);

  const std::string path = output_path(message_path, name);
  if (is_the_message_itself(message, path)) {
    refuse(message_path, "is stored under the name of the file it carries");
    return 1;
  }
  dos::File output;
  if (!create_output_file(output, path)) return 1;
  if (!copy_body(message, output, copied_length(header) - UPDATE_HEADER_SIZE)) {
    // A partial file would pass for the whole update; the message stays for another try.
    const std::string created = output.host_path();
    output.close();
    dos::remove_file(created);
    return 1;
  }
  output.close();
  message.close();
  dos::remove_file(message_path);
  return 0;
}
