// The file a song was loaded from is kept beside itself before the first
// save over it, when the song does not hold all of it: a file another
// program wrote, a file the load read over anything in, or one it refused.
#pragma once

// After a load of `name`, loaded or refused: `songHoldsItAll` when saving the
// song over it would write it again as it is.
void rememberLoadedFile(const char* name, bool songHoldsItAll);
// Nothing loaded (the program's start).
void forgetLoadedFile();
// Before a save over `name`: where `name` is still the file loaded, and the
// song does not hold it all, keeps it as NAME~ (or the first of NAME~2 to
// NAME~99 that is free, when NAME~ holds something else). False when it had
// to be kept and could not be: the save must not go on.
bool keepLoadedFileBeforeSave(const char* name);
