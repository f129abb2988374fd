#include "app/entry.h"

int main(int argc, char** argv) { kel_main(argc, argv); }
