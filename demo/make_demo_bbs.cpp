// make_demo_bbs DIR: builds the demo BBS in DIR unless DIR already exists, so
// that a demo BBS keeps what kel stored in it (CONFIG.KEL) from run to run. An
// argument that begins with '-' is an option it does not have (--help), not a
// directory: "./-name" names such a directory.

#include <cstdio>
#include <filesystem>

#include "testing/bbs_fixture.h"

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: make_demo_bbs DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  if (std::filesystem::exists(dir, error)) return 0;
  if (!std::filesystem::create_directories(dir, error) ||
      !fixture::build_bbs(dir.string(), fixture::demo_bbs())) {
    std::fprintf(stderr, "make_demo_bbs: cannot build the demo BBS in %s\n", argv[1]);
    std::filesystem::remove_all(dir, error);
    return 1;
  }
  std::printf("Demo BBS made in %s\n", argv[1]);
  return 0;
}
