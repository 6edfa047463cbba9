// The transport: the program's main loop. One driver runs whichever loop is
// current; each loop returns what comes next, so the loops never call each
// other and never nest.
#pragma once

#include <cstdint>

enum class Next {
  Ready,       // run enterReady, then the ready loop (ready or record state)
  Play,        // start play from dataIndex, then the play loop
  PlayRecord,  // start play+record, then the play+record loop
  Exit,        // run the shutdown sequence
  Stay,        // (inside a loop only) the running loop goes on
};

// Status lamp codes (showStatus).
enum StatusCode : int {
  kStatusPlay = 1,
  kStatusReady = 2,
  kStatusBusy = 3,
  kStatusRecord = 4,
  kStatusPlayRecord = 5,
};

// Working fields of the loops (not part of the program state).
struct TransportLoop {
  int32_t writeIndex;        // next event goes here (ready, record, play+record); next to play in play
  int32_t sourceIndex;       // play+record: next backup event to merge
  int16_t previousScanCode;  // reference value for detecting a new key event
  int16_t sourceLive;        // play+record: 1 until the old song is used up
  uint32_t savedCounter;     // tickCounter kept during a pause
  int16_t freshReference;    // 1: the ready loop reads a new reference before its next key test
};

extern TransportLoop transport;

// Runs the transport from the first enterReady until the exit command;
// returns when the shutdown sequence should run.
void runTransport();

// The entry sequence of the ready state (everything but running its loop).
void enterReady();
Next readyLoop();
void startPlay();
Next playLoop();
void startPlayRecord();
Next playRecordLoop();

// The ready loop's handling of one new key event (also the transport
// buttons, which arrive as the scan codes of their keys).
Next readyKeyEvent(int code);
// The key dispatch of the play and play+record loops for one new key event.
Next playKeyEvent(int code);
Next playRecordKeyEvent(int code);
// The undo command: asks, restores the backup; returns 1 when it ran.
int undoCommand();

// The write index is past capacity - 10: the key event becomes a stop.
bool storeNearlyFull();
