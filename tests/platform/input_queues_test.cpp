/*
 * Checks the queues that hold keyboard and mouse input until a polling loop asks for it, plus the
 * table that turns key codes into characters. Each test pushes into a plain struct and compares
 * what later reads return, so order, repeats and overflow show up directly. Scan and button reads
 * hand out one queued entry at a time and then keep repeating the last one, while the character
 * queue answers -1 once it is empty. Taking a character also collapses the scan queue passed with
 * it, which ties those two together.
 */
#include "platform/common/input_queues.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Sets valueRead so that the port's initial zero does not count as a byte still waiting to be
// read.
ScanPort freshPort() {
  ScanPort p{};
  p.valueRead = true;
  return p;
}

TEST(ScanPort, EveryQueuedByteIsSeenByOneRead) {
  ScanPort p = freshPort();
  // A chord and a release arrive between two reads of a polling loop.
  for (uint8_t b : {0x10, 0x11, 0x90}) scanPortPush(p, b);
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) seen.push_back(scanPortRead(p));
  // Three bytes and five reads: once the queue is empty, the last byte, 0x90, is returned again
  // instead of zero.
  EXPECT_EQ(seen, (std::vector<int>{0x10, 0x11, 0x90, 0x90, 0x90}));
  EXPECT_FALSE(scanPortHasNew(p));
}

TEST(ScanPort, AByteStaysUntilItWasRead) {
  ScanPort p = freshPort();
  scanPortPush(p, 0x1E);
  EXPECT_TRUE(scanPortHasNew(p));
  EXPECT_EQ(scanPortRead(p), 0x1E);
  scanPortPush(p, 0x9E);
  scanPortPush(p, 0x1F);
  EXPECT_TRUE(scanPortHasNew(p));
  EXPECT_EQ(scanPortRead(p), 0x9E);
  EXPECT_EQ(scanPortRead(p), 0x1F);
  EXPECT_EQ(scanPortRead(p), 0x1F);
}

TEST(ScanPort, APromptSeesOnlyTheLastByte) {
  ScanPort p = freshPort();
  for (uint8_t b : {0x15, 0x95, 0x1C}) scanPortPush(p, b);  // y pressed and released, Enter down
  // Collapsing skips 0x15 and 0x95 and leaves 0x1C as the value, already counted as read; bytes
  // pushed later arrive as usual.
  scanPortCollapse(p);
  EXPECT_FALSE(scanPortHasNew(p));
  EXPECT_EQ(scanPortRead(p), 0x1C);
  EXPECT_EQ(scanPortRead(p), 0x1C);
  scanPortPush(p, 0x9C);
  EXPECT_EQ(scanPortRead(p), 0x9C);
}

TEST(ScanPort, CollapsingAnEmptyQueueKeepsTheValue) {
  ScanPort p = freshPort();
  scanPortPush(p, 0x2C);
  EXPECT_EQ(scanPortRead(p), 0x2C);
  scanPortCollapse(p);
  EXPECT_EQ(scanPortRead(p), 0x2C);
}

TEST(ScanPort, AFullQueueCountsWhatItDrops) {
  ScanPort p = freshPort();
  // The queue keeps the oldest bytes: the last three pushes are lost and only counted, so the
  // reads return 0, 1, 2 and so on up to the queue's size less one.
  for (int i = 0; i < kScanQueueSize + 3; ++i) scanPortPush(p, static_cast<uint8_t>(i));
  EXPECT_EQ(p.dropped, 3u);
  for (int i = 0; i < kScanQueueSize; ++i) ASSERT_EQ(scanPortRead(p), static_cast<uint8_t>(i));
}

TEST(ButtonQueue, AQuickTapIsSeenWhereItHappened) {
  ButtonQueue q{};
  q.currentRead = true;
  buttonQueuePush(q, {1, 10, 20});
  buttonQueuePush(q, {0, 12, 22});
  EXPECT_EQ(buttonQueueRead(q), 1);
  EXPECT_TRUE(q.currentFromQueue);
  EXPECT_EQ(q.current.x, 10);
  EXPECT_EQ(q.current.y, 20);
  EXPECT_EQ(buttonQueueRead(q), 0);
  EXPECT_EQ(q.current.x, 12);
  EXPECT_TRUE(q.currentFromQueue);
  // The button state is still 0, but this third read found nothing queued, and that is what clears
  // currentFromQueue.
  EXPECT_EQ(buttonQueueRead(q), 0);
  EXPECT_FALSE(q.currentFromQueue);  // seen: the position reads are live again
  EXPECT_FALSE(buttonQueueHasNew(q));
}

TEST(ButtonQueue, BothButtons) {
  ButtonQueue q{};
  q.currentRead = true;
  // The values are bit masks: 1, then 1|2 = 3, then 2 alone, so a change of one button must not
  // hide the other.
  buttonQueuePush(q, {1, 0, 0});
  buttonQueuePush(q, {3, 0, 0});
  buttonQueuePush(q, {2, 0, 0});
  EXPECT_EQ(buttonQueueRead(q), 1);
  EXPECT_EQ(buttonQueueRead(q), 3);
  EXPECT_EQ(buttonQueueRead(q), 2);
  EXPECT_EQ(buttonQueueRead(q), 2);
}

TEST(ButtonQueue, AFullQueueEndsWhereTheButtonsAre) {
  ButtonQueue q{};
  q.currentRead = true;
  // x carries the push number, so that the entry read last can be told from the others.
  for (int i = 0; i < kButtonQueueSize + 5; ++i) buttonQueuePush(q, {static_cast<uint16_t>(i & 1 ? 0 : 1), i, 0});
  // Pushed onto a queue already full, this state must still be the last one read, unlike a scan
  // byte, which is dropped. Otherwise a button could seem held after its release.
  buttonQueuePush(q, {0, 999, 0});
  uint16_t last = 1;
  int x = 0;
  for (int i = 0; i < kButtonQueueSize; ++i) {
    last = buttonQueueRead(q);
    x = q.current.x;
  }
  EXPECT_EQ(last, 0);
  EXPECT_EQ(x, 999);
}

TEST(ButtonQueue, PositionReadsFollowTheChangeThenTheLivePointer) {
  ButtonQueue q{};
  buttonQueueReset(q, {1, 5, 6});  // a button already held at the driver's reset
  EXPECT_FALSE(buttonQueueHasNew(q));
  // The second argument is the live position. It comes back unchanged here because the reset state
  // did not come from the queue; after the read below, x is the queued 10 instead.
  EXPECT_EQ(buttonQueueX(q, 300), 300);
  buttonQueuePush(q, {0, 10, 20});
  EXPECT_EQ(buttonQueueRead(q), 0);
  EXPECT_EQ(buttonQueueX(q, 300), 10);
  EXPECT_EQ(buttonQueueY(q, 400), 20);
  EXPECT_EQ(buttonQueueRead(q), 0);
  EXPECT_EQ(buttonQueueX(q, 300), 300);
  EXPECT_EQ(buttonQueueY(q, 400), 400);
  buttonQueuePush(q, {2, 1, 1});
  buttonQueueReset(q, {0, 7, 8});
  EXPECT_EQ(buttonQueueRead(q), 0) << "a reset drops what was queued";
}

TEST(ScanPort, APromptsCharacterLeavesOnlyTheLastByte) {
  ScanPort p{};
  CharQueue chars{};
  scanPortReset(p);
  for (uint8_t b : {21, 149, 30}) scanPortPush(p, b);
  charQueuePush(chars, 'y');
  // Taking the character drops 21 and its release 149 (21 + 128), so the loop that runs next sees
  // only 30.
  EXPECT_EQ(charQueueTake(chars, p), 'y');
  EXPECT_FALSE(scanPortHasNew(p));
  EXPECT_EQ(scanPortRead(p), 30);
  scanPortPush(p, 158);
  scanPortPush(p, 44);
  EXPECT_EQ(scanPortReadLatest(p), 44);
  EXPECT_FALSE(scanPortHasNew(p));
}

TEST(CharQueue, FirstInFirstOut) {
  CharQueue q{};
  EXPECT_TRUE(charQueueEmpty(q));
  EXPECT_EQ(charQueuePop(q), -1);
  for (int c : {int('y'), 13, 8}) charQueuePush(q, static_cast<uint8_t>(c));
  EXPECT_EQ(charQueuePop(q), 'y');
  EXPECT_EQ(charQueuePop(q), 13);
  EXPECT_EQ(charQueuePop(q), 8);
  EXPECT_TRUE(charQueueEmpty(q));
  // Four more than fit: the surplus is lost, and the count below ends at the first -1.
  for (int i = 0; i < kCharQueueSize + 4; ++i) charQueuePush(q, 'a');
  int n = 0;
  while (charQueuePop(q) >= 0) ++n;
  EXPECT_EQ(n, kCharQueueSize);
}

}  // namespace

namespace {

// Zero means the key types nothing, as with Shift (42) or Esc (1). Release codes type nothing
// either: 0x9C is Enter's 28 with the top bit set, and gives 0 where 28 gives 13.
TEST(KeyCharacter, TheKeysTypeWhatTheUsLayoutPrintsOnThem) {
  const struct {
    uint8_t make;
    uint8_t typed;
  } cases[] = {{2, '1'},  {11, '0'},  {12, '-'}, {13, '='},  {14, 8},   {15, 0},    {16, 'q'}, {21, 'y'},
               {27, ']'}, {28, 13},   {29, 0},   {30, 'a'},  {40, '\''}, {41, '`'}, {42, 0},   {43, '\\'},
               {44, 'z'}, {49, 'n'},  {53, '/'}, {54, 0},    {56, 0},   {57, ' '},  {1, 0},    {59, 0},
               {0, 0},    {0x9C, 0}, {0xE0, 0}};
  for (const auto& c : cases) EXPECT_EQ(keyCharacter(c.make), c.typed) << int{c.make};
}

}  // namespace
