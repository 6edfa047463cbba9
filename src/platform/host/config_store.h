// The set-up file on the disk: read at start-up, written by --save-config.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/host/config_file.h"

// A set-up is a few lines: a larger file is read up to here, in whole lines.
constexpr size_t kMostConfigBytes = 1 << 20;

// The file's usable lines; a missing file is an empty set-up. What could not
// be used goes into `problems`, one text each: a file that is there but
// cannot be read (a folder, a FIFO or device, a loop of links, no
// permission), a file cut at kMostConfigBytes, and the bad lines with their
// numbers, which are skipped.
std::vector<ConfigLine> readConfigFile(const std::string& path, std::vector<std::string>& problems);
// Writes what --save-config saves (configText), making the folders it needs;
// the old file stays whole when the save fails, and what stands at the name
// when it is no regular file (a device, a loop of links) is left as it is.
// False with `error` set.
bool saveConfigFile(const std::string& path, const std::vector<std::string>& arguments, std::string& error);
