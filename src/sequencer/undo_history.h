// The undo history: copies of the song as it stood before each take or edit,
// newest last, and the songs that undo took back, for redo. Every take and
// every edit calls recordUndoStep() once before it changes the song.
#pragma once

#include <cstddef>

#include "sequencer/event_store.h"

constexpr int kDefaultUndoSteps = 100;
constexpr int kMostUndoSteps = 1000;
// The memory all kept steps may take together: a hundred steps of the
// largest song fit in it. A step that would pass it drops the oldest.
constexpr size_t kUndoHistoryBytes = size_t{26} << 20;

// How many steps undo keeps, 1..kMostUndoSteps; one keeps only the last.
void setUndoSteps(int steps);
int undoSteps();

// Keeps the song as it is (its first dataCount events) as the newest step and
// forgets what could be redone. Returns that copy, from which an edit may
// rebuild the song; it stays valid until the next call here.
const SongEvent* recordUndoStep();

bool canUndo();
bool canRedo();
// The song becomes the newest step; the song as it was can be redone.
void undoStep();
// The song becomes the one undo last took back; it can be undone again.
void redoStep();

// Nothing can be undone or redone.
void clearUndoHistory();

// The bytes all kept steps take now.
size_t undoHistoryBytes();
