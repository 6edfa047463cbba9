// The file handling panel: load, save, the file name field and the file
// messages.
#pragma once

void showFileMessage(int code);
// The message of a file result code; null for "loaded" (it has none).
const char* fileMessageText(int code);
void showFileName();
// F4 / "-save-": returns nothing; the ready loop goes on.
void saveCommand();
// F9 / "-load-": returns 1 when the load ran (the caller enters the ready
// state), 0 when it was declined or refused.
int loadCommand();
// The load itself, after the question: read the song, send and show its
// settings or show why it could not be loaded.
void loadSong();
// The same for the song named on the command line: its message stands as a
// timed one, so the keys and clicks work from the start.
void loadSongAtStartup();
// The file name field: the user types the name, Enter ends it. Enter is
// also a note key: the caller must not take it as a new key event.
void editFileName();
