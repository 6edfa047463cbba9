// Helpers for tests that run the real program on the simulated machine.
#pragma once

#include <string>
#include <vector>

#include "platform/sim/sim.h"

namespace testing_support {

// Runs runProgram with the given positional arguments until it returns or the
// simulated machine stops (sim::stopAt). Returns the exit status, or -1 when
// the machine stopped first.
int runProgramUntilStopped(const std::vector<std::string>& args = {});

// The exit gesture at tick: left press on "-exit-", right press while held.
void scriptExitGesture(uint32_t tick);

}  // namespace testing_support
