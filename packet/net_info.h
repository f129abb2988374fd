#pragma once
// WWIV 5's network-information packets, which its network software files
// itself on every receiving node: main type 1, the minor type naming the file.
// The text of a packet is the whole file; for a named file (minor type 9) it
// is a 16-bit flags word, a name of 1 to 8 characters and a NUL, then the
// file's bytes, stored there as the lower-case name plus ".net".

#include <cstddef>
#include <cstdint>
#include <optional>

#include "packet/packet.h"

namespace packet {

constexpr uint16_t NET_INFO_MAIN_TYPE = 1;

constexpr uint16_t NET_INFO_BBSLIST = 1;  // BBSLIST.NET
constexpr uint16_t NET_INFO_CONNECT = 2;  // CONNECT.NET
constexpr uint16_t NET_INFO_SUBS = 3;     // SUBS.LST
constexpr uint16_t NET_INFO_CATEG = 7;    // CATEG.NET, the sub categories SUBS.LST refers to
constexpr uint16_t NET_INFO_FILE = 9;     // a named file
constexpr uint16_t NET_INFO_BINKP = 16;   // BINKP.NET, the nodes' internet addresses

// Flags word of a named file: an existing file of that name is replaced.
constexpr uint16_t NET_INFO_FILE_REPLACE = 0x0001;
constexpr std::size_t NET_INFO_FILE_NAME_MAX = 8;

// The name under which FBACKHDR.NET travels as a named file.
constexpr char NET_INFO_FBACKHDR_NAME[] = "fbackhdr";

// The largest file kel sends in one packet.
constexpr std::size_t MAX_NET_INFO_TEXT = 16u * 1024 * 1024;

// The network-information minor type and, for a named file, the name that
// carries a file sent with the classic minor type `minor_type`; nothing for
// a minor type that has no WWIV 5 form. The files that only WWIV 5's form
// carries (NET_INFO_CATEG, NET_INFO_BINKP) are sent with their own minor type.
struct NetInfoKind {
  uint16_t minor_type;
  const char* file_name;  // nullptr unless minor_type is NET_INFO_FILE
};

constexpr std::optional<NetInfoKind> net_info_kind(uint16_t minor_type) {
  switch (minor_type) {
    case MINOR_BBSLIST:
      return NetInfoKind{NET_INFO_BBSLIST, nullptr};
    case MINOR_CONNECT:
      return NetInfoKind{NET_INFO_CONNECT, nullptr};
    case MINOR_SUBS:
      return NetInfoKind{NET_INFO_SUBS, nullptr};
    case MINOR_FBACKHDR:
      return NetInfoKind{NET_INFO_FILE, NET_INFO_FBACKHDR_NAME};
    case NET_INFO_CATEG:
      return NetInfoKind{NET_INFO_CATEG, nullptr};
    case NET_INFO_BINKP:
      return NetInfoKind{NET_INFO_BINKP, nullptr};
    default:
      return std::nullopt;
  }
}

}  // namespace packet
