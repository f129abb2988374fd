/* The yardstick of the packet-check benchmark: one buffered read of a file
 * from start to end, in reads of 64 KB, the least any check of its packets
 * must do. It prints the bytes read, so that the reads cannot be left out.
 *
 * Usage: buffered_read FILE */

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return 1;
  static char block[65536];
  long long total = 0;
  unsigned sum = 0;
  for (;;) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got < 0) return 1;
    if (got == 0) break;
    total += got;
    sum += (unsigned char)block[got - 1];
  }
  close(fd);
  printf("%lld bytes (%u)\n", total, sum);
  return 0;
}
