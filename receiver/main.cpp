#include "receiver/receiver.h"

int main(int argc, char** argv) {
  return receive_update(argc > 1 ? argv[1] : nullptr);
}
