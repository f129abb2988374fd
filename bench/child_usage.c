/* Runs a program with this process's standard input and output and writes
 * the processor time it used (user and system, in ms) to a file: the
 * program's own time, without that of whatever started this one (script(1)
 * on a pseudo-terminal).
 *
 * Usage: child_usage OUTPUT_FILE PROGRAM [ARGUMENT...] */

#define _DEFAULT_SOURCE /* wait4 */

#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) {
    fputs("usage: child_usage OUTPUT_FILE PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) != pid) return 2;
  FILE* out = fopen(argv[1], "w");
  if (out == NULL) return 2;
  fprintf(out, "%.3f\n",
          (double)(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
              (double)(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0);
  fclose(out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}
