// The patch name list: comments, blank lines, long lines, too many lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "files/patch_names.h"
#include "files_test_support.h"

namespace {

// The length goes along with the text, so the list ends at that length and its last line needs no
// line end.
void loadText(const std::string& text) { loadPatchNamesFromText(text.data(), static_cast<long>(text.size())); }

TEST(PatchNames, CommentsBlankLinesAndTheLastLine) {
  loadText("# a comment\nPiano\n\n #not a comment\nStrings\r\n#\nlast line");
  EXPECT_STREQ(patchName(1), "Piano");
  EXPECT_STREQ(patchName(2), "");  // a blank line takes its number
  EXPECT_STREQ(patchName(3), " #not a comment");
  EXPECT_STREQ(patchName(4), "Strings");  // the DOS line end goes too
  EXPECT_STREQ(patchName(5), "last line");
  EXPECT_STREQ(patchName(6), "");
}

TEST(PatchNames, LongLinesAreCutAndCountOnce) {
  // A name keeps at most 21 characters: the first just fits, the second loses its nine c's. The
  // 301-character comment is skipped whole and the 250 d's are one entry, so "next" is number 4.
  std::string name21(21, 'a');
  std::string name30 = std::string(21, 'b') + "ccccccccc";
  std::string longComment = "#" + std::string(300, 'x');
  std::string longName(250, 'd');
  loadText(name21 + "\n" + name30 + "\n" + longComment + "\n" + longName + "\nnext\n");
  EXPECT_EQ(std::string(patchName(1)), name21);
  EXPECT_EQ(std::string(patchName(2)), std::string(21, 'b'));
  EXPECT_EQ(std::string(patchName(3)), std::string(21, 'd'));
  EXPECT_STREQ(patchName(4), "next");
}

TEST(PatchNames, OneHundredNinetyTwoNamesAndNoMore) {
  std::string text;
  // Eight lines more than the list holds; numbers outside 1 to 192 read as an empty name.
  for (int i = 1; i <= 200; ++i) text += "name " + std::to_string(i) + "\n";
  loadText(text);
  EXPECT_STREQ(patchName(1), "name 1");
  EXPECT_STREQ(patchName(129), "name 129");
  EXPECT_STREQ(patchName(192), "name 192");
  EXPECT_STREQ(patchName(0), "");
  EXPECT_STREQ(patchName(193), "");
}

TEST(PatchNames, OneHundredTwentyEightNamesLeaveTheDrumNamesEmpty) {
  loadText("x\n");  // names from an earlier load are gone
  std::string text;
  for (int i = 1; i <= 128; ++i) text += "p" + std::to_string(i) + "\n";
  loadText(text);
  EXPECT_STREQ(patchName(128), "p128");
  for (int patch = 129; patch <= 192; ++patch) EXPECT_STREQ(patchName(patch), "") << patch;
}

TEST(PatchNames, LoadsTheListFileFromTheCurrentDirectory) {
  files_test::freshStore();
  std::string text = "# list\nfrom the file\n";
  // These are 50 lines of 92 bytes, 4600 in all. A comment split between two reads must stay one
  // comment, or its rest would count as a name and push "second" past number 2.
  for (int i = 0; i < 50; ++i) text += "#" + std::string(90, 'c') + "\n";  // more than one read's worth
  text += "second\n";
  ASSERT_TRUE(files_test::writeFileBytes("patches.lst", files_test::Bytes(text.begin(), text.end())));
  EXPECT_EQ(loadPatchNames(), 1);
  EXPECT_STREQ(patchName(1), "from the file");
  EXPECT_STREQ(patchName(2), "second");
  std::remove("patches.lst");
}

}  // namespace
