/*
 * Runs the whole program from a test, turning a stopped machine into a status, and queues by tick
 * the mouse events that ask it to exit.
 */
#include "support/sim_program.h"

#include "control/startup.h"
#include "sequencer/event_store.h"

namespace testing_support {

int runProgramUntilStopped(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  // The pointers borrow from args, which outlives the call.
  for (const std::string& a : args) argv.push_back(a.c_str());
  try {
    return runProgram(static_cast<int>(argv.size()), argv.data());
  } catch (const sim::Stopped&) {
    return -1;
  }
}

void scriptExitGesture(uint32_t tick) {
  sim::mouseMove(tick, 20, 8);
  sim::mouseButtons(tick, 1);
  sim::mouseButtons(tick + 2, 3);
  sim::mouseButtons(tick + 4, 0);
}

}  // namespace testing_support
