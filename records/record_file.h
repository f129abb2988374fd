#pragma once
// One reader for every file of fixed-size records: NETWORKS.DAT, BBSDATA.NET,
// BBSDATA.IND, CONFIG.DAT, STATUS.DAT, USER.LST. Record n starts at
// n times the record size; only whole records count.

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/dos_file.h"
#include "records/bbs_path.h"

namespace records {

template <typename Record>
class RecordFile {
  static_assert(std::is_trivially_copyable_v<Record>);

 public:
  static constexpr long RECORD_SIZE = static_cast<long>(sizeof(Record));

  // Opens prefix + name; false when it cannot be opened or the path is too long.
  bool open(std::string_view prefix, std::string_view name,
            dos::OpenMode mode = dos::OpenMode::read_only) {
    const auto path = bbs_path(prefix, name);
    return path && file_.open(*path, mode);
  }
  bool is_open() const { return file_.is_open(); }
  void close() { file_.close(); }

  // Whole records in the file, or -1 when its length cannot be had.
  long count() {
    const long length = file_.length();
    return length < 0 ? -1 : length / RECORD_SIZE;
  }

  // Record n whole; false when the file does not hold it whole.
  bool read(long n, Record& record) {
    return read_at(n * RECORD_SIZE, &record, sizeof record) == RECORD_SIZE;
  }

  // Up to `size` bytes from `offset` on, as far as the file reaches: the bytes
  // read, or -1. For files whose records are shorter or longer than the part
  // of them that is read (CONFIG.DAT, USER.LST).
  long read_at(long offset, void* buffer, std::size_t size) {
    return file_.read_at(offset, buffer, size);
  }

  // Records from the start, at most `limit` of them; only whole ones.
  std::vector<Record> read_all(std::size_t limit) {
    const long records = count();
    if (records <= 0) return {};
    std::vector<Record> all(std::min(static_cast<std::size_t>(records), limit));
    const long got = file_.read_at(0, all.data(), all.size() * sizeof(Record));
    all.resize(got < 0 ? 0 : static_cast<std::size_t>(got) / sizeof(Record));
    return all;
  }

  dos::File& file() { return file_; }

 private:
  dos::File file_;
};

}  // namespace records
