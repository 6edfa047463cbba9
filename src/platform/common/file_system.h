// The file system under both machines: the song files (platform.h, Files)
// and what the process needs set up for them.
#pragma once

// Run once by each machine's process set-up: a write past the file-size
// limit then fails with an error the save reports, instead of ending the
// program with notes sounding.
void fileSystemStartUp();
