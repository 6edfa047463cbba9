// The transport: the program's main loop. One driver runs whichever loop is
// current; each loop returns what comes next, so the loops never call each
// other and never nest.
#pragma once

#include <cstdint>

enum class Next {
  Ready,       // run enterReady, then the ready loop (ready or record state)
  Play,        // start play from dataIndex, then the play loop
  PlayRecord,  // start play+record, then the play+record loop
  CountIn,     // the count-in, then the take it leads to
  RecordLoop,  // the ready loop of a recording begun after a count-in (no entry sequence)
  PlayRecordLoop,  // the play+record loop of a take begun after a count-in
  Exit,        // run the shutdown sequence
  Stay,        // (inside a loop only) the running loop goes on
};

struct SongEvent;

// Sends a song event's note as play sounds it; false when its channel is off.
bool sendEventNote(const SongEvent& event);

// Runs the transport from the first enterReady until the exit command;
// returns when the shutdown sequence should run.
void runTransport();

// The entry sequence of the ready state (everything but running its loop).
void enterReady();
Next readyLoop();
void startPlay();
Next playLoop();
// After a count-in the sound is already reset and the clock and the
// metronome keep the count-in's pace.
void startPlayRecord(bool afterCountIn = false);
Next playRecordLoop();
// F5 or F6 with the count-in on: the clicks, then the take begun.
Next countInThenTake();

// The ready loop's handling of one new key event (also the transport
// buttons, which arrive as the scan codes of their keys).
Next readyKeyEvent(int code);
// The key dispatch of the play and play+record loops for one new key event.
Next playKeyEvent(int code);
Next playRecordKeyEvent(int code);
// The undo command: asks, restores the backup; returns 1 when it ran.
int undoCommand();
// The redo command: asks in the same way, brings back what undo took back.
int redoCommand();

// The write index is past capacity - 10: the key event becomes a stop.
bool storeNearlyFull();

// The loops' working fields belong to this file; tests place a loop with
// these before they run one of its steps.
int loopWriteIndex();
// The next event written (or played) and, in play+record, the next old event
// to merge.
void placeLoop(int writeIndex, int sourceIndex);
// The code the loops compare each read of the port with.
void setKeyReference(uint8_t code);
// The loops' fields as at the start.
void resetTransport();
