// Runs a program and prints the peak resident set size of its process in kB
// on standard output; the program's own input and output are /dev/null. The
// program is forked from this small process, so the figure is the program's
// own and not that of a large parent (a process started by exec carries the
// peak of the memory it replaced).
//
// Usage: peak_memory DIRECTORY PROGRAM [ARGUMENT...]

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: peak_memory DIRECTORY PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    int null_in = open("/dev/null", O_RDONLY);
    int null_out = open("/dev/null", O_WRONLY);
    if (null_in < 0 || null_out < 0 || dup2(null_in, STDIN_FILENO) < 0 ||
        dup2(null_out, STDOUT_FILENO) < 0 || chdir(argv[1]) != 0) {
      _exit(127);
    }
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 2;
  std::printf("%ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
