// The picture of the start screen in docs/screen.png is the real screen: this
// test runs the program's start-up on the simulated machine and compares the
// framebuffer with the committed picture. To make the picture anew after a
// change to the screen, run this test with SONTRIX_UPDATE_SCREEN=1:
//   SONTRIX_UPDATE_SCREEN=1 build/tests/test_ui --gtest_filter='StartScreen.*'
#include <gtest/gtest.h>

#include <string>

#include "platform/common/vga.h"
#include "platform/sim/sim.h"
#include "support/sim_program.h"
#include "support/fresh_machine.h"
#include "ui/committed_picture.h"

namespace {

TEST(StartScreen, CommittedPictureIsTheRealStartScreen) {
  testing_support::freshMachine();
  sim::stopAt(30);
  testing_support::runProgramUntilStopped({});
  ASSERT_EQ(vga.mode, kVideoModeGraphics) << "the program should be running its screen";
  ui_test::expectScreenIsCommittedPicture(std::string(SONTRIX_SOURCE_DIR) + "/docs/screen.png");
}

}  // namespace
