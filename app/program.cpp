#include "app/program.h"

namespace app {

Program& program() {
  // Never destroyed: freeing a node list of megabytes at exit costs more than
  // the end of the process, which takes the memory back anyway.
  static Program& the_program = *new Program;
  return the_program;
}

}  // namespace app
