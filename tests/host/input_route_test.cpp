/*
 * Feeds raw MIDI messages to an InputRoute and checks two answers: the bytes to play at once, and
 * whether a later message from the logic repeats one already played. Both calls share the route's
 * state, so their order within a test matters: input leaves notes held and echoes awaited, and a
 * matching echo is used up. Times are passed in as nanoseconds, so no test waits on a real clock.
 */
#include "platform/host/input_route.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hex_text.h"

namespace {

constexpr uint64_t kMs = 1000000;

// Channels count from 1 here, so channel 3 gives the status byte 0x92; channel 0 means that
// nothing is played.
struct Route {
  std::unique_ptr<InputRoute> r{new InputRoute};
  Route(int channel, int transposition) {
    routeReset(*r);
    r->channel = channel;
    r->transposition = transposition;
  }
  // What the synthesizer plays at once for an input message.
  std::vector<std::string> input(std::vector<uint8_t> m, uint64_t now = 1000 * kMs) {
    // Two messages are the most a test expects: a key struck again while held yields the old
    // note's release and then the new press.
    uint8_t out[2][3];
    int n = routeInput(*r, m.data(), static_cast<uint32_t>(m.size()), now, out);
    std::vector<std::string> played;
    for (int i = 0; i < n; ++i) played.push_back(hex(out[i], 3));
    return played;
  }
  // The default time lies one millisecond after that of input, inside the window in which an echo
  // is accepted.
  bool echo(std::vector<uint8_t> m, uint64_t now = 1001 * kMs) {
    return routeTakesEcho(*r, m.data(), static_cast<int>(m.size()), now);
  }
};

using Played = std::vector<std::string>;

TEST(InputRoute, InputNotesSoundAsTheLogicSendsThem) {
  // First row traced: channel 3 makes the status 0x90 + 2 = 0x92, and note 60 + 2 = 62 is 0x3E. On
  // channel 10 note 36 stays 0x24 despite the transposition of 5, and 120 + 24 = 144 exceeds the
  // highest MIDI note, 127.
  struct Case {
    const char* what;
    int channel, transposition;
    std::vector<uint8_t> message;
    Played played;
  } cases[] = {
      {"on the current channel, transposed", 3, 2, {0x90, 60, 100}, {"92 3E 64"}},
      {"whatever channel the keyboard plays on", 1, 0, {0x95, 60, 33}, {"90 3C 21"}},
      {"channel 10 is not transposed", 10, 5, {0x90, 36, 90}, {"99 24 5A"}},
      {"transposed out of range: nothing", 1, 24, {0x90, 120, 90}, {}},
      {"the logic plays none now", 0, 0, {0x90, 60, 100}, {}},
      {"note 0 is never a press", 1, 0, {0x90, 0, 100}, {}},
      {"a release of a note not held", 1, 0, {0x80, 60, 0}, {}},
      {"other messages go the logic's way", 1, 0, {0xB0, 1, 64}, {}},
      {"a short message", 1, 0, {0x90, 60}, {}},
  };
  for (const Case& c : cases) {
    Route route(c.channel, c.transposition);
    EXPECT_EQ(route.input(c.message), c.played) << c.what;
  }
}

TEST(InputRoute, ReleaseEndsTheNoteAsItBegan) {
  Route route(2, 1);
  EXPECT_EQ(route.input({0x90, 60, 100}), Played{"91 3D 64"});
  // Changing the route while the note is held must not alter its release: it still goes out as 91
  // 3D, or the sounding note would hang. The next press uses the new values, 62 - 3 = 59 = 0x3B on
  // channel 5.
  route.r->channel = 5;
  route.r->transposition = -3;
  EXPECT_EQ(route.input({0x90, 60, 0}), Played{"91 3D 00"}) << "a Note On of velocity 0 is a release";
  EXPECT_EQ(route.input({0x80, 60, 0}), Played{}) << "released once";
  EXPECT_EQ(route.input({0x90, 62, 1}), Played{"94 3B 01"});
  EXPECT_EQ(route.input({0x90, 62, 2}), (Played{"94 3B 00", "94 3B 02"})) << "struck again while held";
}

TEST(InputRoute, TheLogicsSameNotesSoundOnce) {
  Route route(1, 0);
  route.input({0x90, 60, 100});
  // The near misses come before the match, because the match uses up the awaited echo; they also
  // show that a refused message leaves it in place.
  EXPECT_FALSE(route.echo({0x90, 61, 100})) << "another note";
  EXPECT_FALSE(route.echo({0x91, 60, 100})) << "another channel";
  EXPECT_FALSE(route.echo({0x90, 60, 0})) << "not released yet";
  EXPECT_TRUE(route.echo({0x90, 60, 100}));
  EXPECT_FALSE(route.echo({0x90, 60, 100})) << "a second one is the logic's own";
  route.input({0x80, 60, 0});
  EXPECT_TRUE(route.echo({0x80, 60, 0}));
  route.input({0x90, 64, 100});
  route.input({0x80, 64, 0});
  // The limit itself still counts as in time. The release was played at the same moment, and its
  // echo is asked for one millisecond past the limit, so it is refused.
  EXPECT_TRUE(route.echo({0x90, 64, 100}, 1000 * kMs + kRouteEchoWithinNs)) << "the logic's time to answer";
  EXPECT_FALSE(route.echo({0x90, 64, 0}, 1001 * kMs + kRouteEchoWithinNs))
      << "an echo that never came leaves the typed notes alone";
}

}  // namespace
