/*
 * Builds the ordered list of search folders afresh on each call and tries a name in each until one
 * opens. The opener and the path finder walk the same list, so both settle on the same folder
 * while the files stay unchanged.
 */
#include "core/data_files.h"

#include <vector>

#include "platform/platform.h"

const char* const kDataFileNames[kDataFileCount] = {"chars.pic", "sxlogo.pic", "bwwlogoo.pic", "patches.lst"};

namespace {

// "" stands for the current folder.
std::vector<std::string> dataFolders() {
  std::vector<std::string> folders{""};
  auto add = [&folders](const std::string& folder) {
    if (folder.empty()) return;
    for (const std::string& f : folders)
      if (f == folder) return;
    folders.push_back(folder);
  };
  add(processDataDirectory());
  std::string exe = processExecutableDirectory();
  if (!exe.empty()) {
    add(exe);
    while (exe.size() > 1 && exe.back() == '/') exe.pop_back();
    size_t slash = exe.rfind('/');
    // The last part of the executable's folder is cut off: /opt/app/bin gives
    // /opt/app/share/sontrix. A name without a slash has nothing to cut, so bin becomes
    // bin/../share/sontrix.
    add(slash == std::string::npos ? exe + "/../share/sontrix" : exe.substr(0, slash) + "/share/sontrix");
  }
  return folders;
}

std::string pathIn(const std::string& folder, const char* name) {
  // A slash put in front would turn the current folder into the root.
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

FILE* openDataFile(const char* name) {
  for (const std::string& folder : dataFolders())
    if (FILE* f = fileOpenForReading(pathIn(folder, name).c_str())) return f;
  return nullptr;
}

std::string findDataFile(const char* name) {
  for (const std::string& folder : dataFolders()) {
    std::string path = pathIn(folder, name);
    if (FILE* f = fileOpenForReading(path.c_str())) {
      std::fclose(f);
      return path;
    }
  }
  return "";
}

std::string dataFolderList() {
  std::string list;
  for (const std::string& folder : dataFolders()) {
    if (!list.empty()) list += ", ";
    list += folder.empty() ? "the current folder" : folder;
  }
  return list;
}
