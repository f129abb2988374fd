#pragma once
// Pending files: how WWIV 5's programs hand packets to its router. The
// router reads a packet file to its end and then deletes it, so nothing may
// ever be appended to one it could be reading. Each send instead makes a file
// of its own: written whole under a temporary name that no packet file has,
// then renamed, never over an existing entry, to "p1-<letter>-<N>.net" with
// the first free N.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace packet {

// kel's letter in the names of its pending files.
constexpr char KEL_PENDING_LETTER = 'k';

// The temporary name of this process's pending file while it is written
// ("kel-pending-<pid>.tmp"); it can never match p*.net.
std::string pending_temp_name(int pid);
// The process id in a temporary name of ours; nothing for any other name.
std::optional<int> pending_temp_pid(std::string_view name);
// N of "p1-<letter>-<N>.net", matched without regard to case; nothing for
// any other name.
std::optional<unsigned> pending_number(std::string_view name, char letter);
// The first N that none of the names uses.
unsigned first_free_pending_number(const std::vector<std::string>& names, char letter);

// Removes the temporary files that runs of kel killed while they wrote left
// in the host directory: those of processes no longer running.
void remove_left_temp_files(const std::string& host_dir, const std::vector<std::string>& names);

// Writes `bytes` as a new pending file "p1-k-<N>.net" in the network
// directory (a DOS prefix). The name of the file made, or nothing when the
// directory cannot be read, the write fails or comes back short, or no name
// could be had; then no pending file and no temporary file is left.
std::optional<std::string> write_pending_file(std::string_view dos_directory,
                                              const std::vector<uint8_t>& bytes);

}  // namespace packet
