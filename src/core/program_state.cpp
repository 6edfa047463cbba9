#include "core/program_state.h"

#include <new>

ProgramState state;

namespace {
// The values the program image holds before start-up runs.
struct ImageValues {
  ImageValues() { state.octavePosition = -1; }
} imageValues;
}  // namespace

void resetProgramState() {
  // Value-initialisation zeroes every field, the atomics included.
  state.~ProgramState();
  new (&state) ProgramState();
  state.octavePosition = -1;
}
