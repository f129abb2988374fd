#pragma once
// kel's copy of the files of the last full update that went whole, per
// network in a folder of its own in the data directory (kelsent\WWIVNET\ in
// DATA\), from which the next full update tells what it changes and which
// of its files differ. The copy is replaced whole after each full update that
// went: every file, then the list of them with their sizes and checksums, is
// written to a temporary file, put on the disk and renamed over the old one.
// A copy whose files do not match that list (a run stopped while it wrote
// them, a file changed by hand) is damaged and counts as none.

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "netupdate/node_changes.h"
#include "records/network_records.h"

namespace netupdate {

constexpr char SENT_COPY_FOLDER[] = "kelsent";
// The list of the copy's files in its folder.
constexpr char SENT_COPY_LIST[] = "KELSENT.LST";

enum class CopyState { none, kept, damaged };

// When kept, the copy as compared with the files it was read against: the
// whole text of each of its files whose bytes differ from theirs (every
// file, when read against none), and the names of those that hold their
// very bytes, which are compared in blocks and never held whole.
struct SentCopy {
  CopyState state = CopyState::none;
  FileTexts files;
  std::set<std::string> same;
};

// The DOS prefix of the network's copy under the data directory: in a folder
// named after the network where its name makes a plain file name, else after
// the last part of its directory.
std::string sent_copy_dir(const std::string& data_dir, const records::CurrentNetwork& net);

// The files of `names` in the network directory as they are now, by name in
// upper case; those that cannot be read are left out.
FileTexts read_network_texts(const std::string& net_dir, const std::vector<std::string>& names);

// The copy, each of its files checked against the list's size and sum
// whether or not it is held whole, compared with `now`.
SentCopy read_sent_copy(const std::string& copy_dir, const FileViews& now = {});
// The copy's files as texts, those that hold `now`'s bytes as views of `now`.
FileViews copy_texts(const SentCopy& copy, const FileViews& now);
// Whether the copy is kept and holds `now`'s files, no more, each byte for byte.
bool holds_exactly(const SentCopy& copy, const FileViews& now);
// Removes what a run that was stopped while it wrote the copy left behind;
// every send of the network does, as every run does for CONFIG.KEL.
void remove_left_copy_files(const std::string& copy_dir);
// Replaces the copy with `files`; false when it could not be written whole
// (the copy may then be damaged, and counts as none next time).
bool write_sent_copy(const std::string& copy_dir, const FileViews& files);

}  // namespace netupdate
