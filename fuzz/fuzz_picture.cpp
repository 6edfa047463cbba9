// Fuzz target: the picture reader drawing bytes from memory onto the
// simulated screen, near the corners too.
#include <cstdint>

#include "control/startup.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "ui/font.h"

namespace {
bool ready = false;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!ready) {
    sim::reset();
    resetProgram();
    displaySetVideoMode(kVideoModeGraphics);
    ready = true;
  }
  long n = static_cast<long>(size);
  drawPictureBytes(0, 0, data, n);
  drawPictureBytes(kScreenWidth - 100, kScreenHeight - 100, data, n);
  drawPictureBytes(-50, -50, data, n);
  return 0;
}
