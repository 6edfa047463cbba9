// A fixture's folder of its own in the working directory: the fixture makes
// and removes it; names in it and the names it holds are read here.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace files_test {

class FolderTest : public testing::Test {
 protected:
  std::string at(const std::string& name) const { return folder + "/" + name; }

  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) found.insert(entry.path().filename());
    return found;
  }

  std::string folder;
};

}  // namespace files_test
