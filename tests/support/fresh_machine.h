// A fresh simulated machine with the program at its start: every test and
// fixture begins here, so that no test sees what another one left.
#pragma once

#include "control/startup.h"
#include "platform/sim/sim.h"

namespace testing_support {

inline void freshMachine() {
  sim::reset();
  resetProgram();
}

}  // namespace testing_support
