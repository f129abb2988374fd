/* What starting a program costs: the benchmark's measure of process start. */
int main(void) {
  return 0;
}
