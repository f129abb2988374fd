// A child for the tests of fixture::run_program on Windows:
//   run_probe echo ARG...  its working directory, each ARG in <>, a line
//                    feed, its input, then "[WWIV_NET][X]" on standard error;
//                    exit code 3
//   run_probe sleep  waits 30 seconds
//   run_probe head5  copies the first 5 bytes of its input; exit code 0
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

int echo(int argc, char** argv) {
  char cwd[MAX_PATH + 1];
  ::GetCurrentDirectoryA(sizeof cwd, cwd);
  std::printf("%s", cwd);
  for (int i = 2; i < argc; ++i) std::printf("<%s>", argv[i]);
  std::printf("\n");
  for (int c; (c = std::getchar()) != EOF;) std::putchar(c);
  std::fflush(stdout);
  std::fprintf(stderr, "[%s][%s]\n", variable("WWIV_NET").c_str(), variable("X").c_str());
  return 3;
}

int head5() {
  char bytes[5];
  const std::size_t got = std::fread(bytes, 1, sizeof bytes, stdin);
  std::fwrite(bytes, 1, got, stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int fd = 0; fd <= 2; ++fd) ::_setmode(fd, _O_BINARY);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "echo") return echo(argc, argv);
  if (mode == "head5") return head5();
  if (mode == "sleep") {
    ::Sleep(30000);
    return 0;
  }
  return 2;
}
