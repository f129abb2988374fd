#pragma once
// Every record of the BBS's files is a byte image of little-endian data, read
// and written whole; a big-endian host would need conversions these records
// do not make.

#include <bit>

static_assert(std::endian::native == std::endian::little,
              "the BBS's records are byte images of little-endian data");
