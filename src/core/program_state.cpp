#include "core/program_state.h"

#include <new>

ProgramState state;

void resetProgramState() {
  // Value-initialisation zeroes every field, the atomics included.
  state.~ProgramState();
  new (&state) ProgramState();
  state.octavePosition = -1;
}
