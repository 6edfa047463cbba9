// The set-up file on the disk: read at start-up, written by --save-config.
#pragma once

#include <string>
#include <vector>

#include "platform/host/config_file.h"

// The file's usable lines; a missing file is an empty set-up. Each bad line
// is reported on standard error with its number and skipped.
std::vector<ConfigLine> readConfigFile(const std::string& path);
// Writes what --save-config saves (configText), making the folders it needs;
// the old file stays whole when the save fails. False with `error` set.
bool saveConfigFile(const std::string& path, const std::vector<std::string>& arguments, std::string& error);
