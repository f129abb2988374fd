#pragma once
// The record of a run's file operations, as the recording kel writes it and
// the crash-state test reads it: one entry per operation, its kind, paths,
// numbers and bytes, each with its length in front.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_file.h"

namespace operation_log {

struct Operation {
  dos::FileOperation::Kind kind = dos::FileOperation::Kind::write;
  std::string path;
  std::string to;
  int64_t offset = 0;
  int64_t length = 0;
  std::string data;
};

inline void put_number(std::string& out, uint64_t value) {
  char bytes[8];
  std::memcpy(bytes, &value, sizeof bytes);
  out.append(bytes, sizeof bytes);
}

inline void put_text(std::string& out, std::string_view text) {
  put_number(out, text.size());
  out.append(text);
}

inline std::string encode(const dos::FileOperation& operation) {
  std::string out(1, static_cast<char>(operation.kind));
  put_text(out, operation.path);
  put_text(out, operation.to);
  put_number(out, static_cast<uint64_t>(static_cast<int64_t>(operation.offset)));
  put_number(out, static_cast<uint64_t>(static_cast<int64_t>(operation.length)));
  put_text(out, operation.data);
  return out;
}

class Reader {
 public:
  explicit Reader(const std::string& bytes) : bytes_(bytes) {}
  bool number(uint64_t& value) {
    if (bytes_.size() - at_ < 8) return false;
    std::memcpy(&value, bytes_.data() + at_, 8);
    at_ += 8;
    return true;
  }
  bool text(std::string& value) {
    uint64_t size = 0;
    if (!number(size) || bytes_.size() - at_ < size) return false;
    value = bytes_.substr(at_, size);
    at_ += size;
    return true;
  }
  bool kind(dos::FileOperation::Kind& value) {
    if (at_ >= bytes_.size()) return false;
    value = static_cast<dos::FileOperation::Kind>(bytes_[at_++]);
    return true;
  }
  bool at_end() const { return at_ == bytes_.size(); }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

// Nothing when the record is not made of whole entries.
inline std::optional<std::vector<Operation>> decode(const std::string& bytes) {
  Reader reader(bytes);
  std::vector<Operation> operations;
  while (!reader.at_end()) {
    Operation op;
    uint64_t offset = 0;
    uint64_t length = 0;
    if (!reader.kind(op.kind) || !reader.text(op.path) || !reader.text(op.to) ||
        !reader.number(offset) || !reader.number(length) || !reader.text(op.data))
      return std::nullopt;
    op.offset = static_cast<int64_t>(offset);
    op.length = static_cast<int64_t>(length);
    operations.push_back(std::move(op));
  }
  return operations;
}

}  // namespace operation_log
