// Directory prefixes joined to file names, with and without their separator.

#include "records/bbs_path.h"

#include <gtest/gtest.h>

#include <string>

namespace records {

namespace {

TEST(BbsPath, JoinsWithABackslashOnlyWhereThePrefixLacksASeparator) {
  struct Case {
    std::string prefix;
    std::string joined;
  };
  // Slashes in a prefix stay as they are, even beside an added backslash. "C:" gets none, since
  // "C:\" would mean the drive's root instead of its current directory.
  const Case cases[] = {
      {"DATA\\", "DATA\\STATUS.DAT"},
      {"data", "data\\STATUS.DAT"},
      {"/srv/bbs/data/", "/srv/bbs/data/STATUS.DAT"},
      {"/srv/bbs/data", "/srv/bbs/data\\STATUS.DAT"},
      {"C:\\WWIV\\DATA", "C:\\WWIV\\DATA\\STATUS.DAT"},
      {"C:", "C:STATUS.DAT"},
      {"", "STATUS.DAT"},
  };
  for (const Case& c : cases) EXPECT_EQ(bbs_path(c.prefix, "STATUS.DAT"), c.joined) << c.prefix;
}

TEST(BbsPath, TheAddedSeparatorCountsTowardsTheLimit) {
  // 251 characters, so a separator and "abc" make exactly 255.
  const std::string prefix(MAX_BBS_PATH - 4, 'd');
  EXPECT_EQ(bbs_path(prefix + "\\", "abc")->size(), MAX_BBS_PATH);
  EXPECT_EQ(bbs_path(prefix, "abc")->size(), MAX_BBS_PATH);
  // 251 + 1 + 4 is 256; without the separator counted, 255 would pass.
  EXPECT_FALSE(bbs_path(prefix, "abcd").has_value());
}

}  // namespace

}  // namespace records
