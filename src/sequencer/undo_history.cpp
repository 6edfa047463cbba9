#include "sequencer/undo_history.h"

#include <deque>
#include <new>
#include <utility>
#include <vector>

#include "core/program_state.h"

namespace {

using Step = std::vector<SongEvent>;  // a whole song with its end marker

struct UndoHistory {
  std::deque<Step> undo;  // oldest first
  std::deque<Step> redo;  // the next to redo last
  size_t bytes;           // held by the steps of both
  int steps = kDefaultUndoSteps;
  // The memory of the last step given up, taken again by the next: a step
  // of a large song then needs no fresh pages.
  Step spare;
};

UndoHistory history;

size_t sizeOf(const Step& step) { return step.size() * sizeof(SongEvent); }

void giveUp(Step& step) {
  history.bytes -= sizeOf(step);
  if (step.capacity() > history.spare.capacity()) history.spare.swap(step);
}

// state.undoCount tells the loops and the screen whether undo has something.
void showCount() { state.undoCount = history.undo.empty() ? 0 : static_cast<int16_t>(history.undo.back().size()); }

void dropOldest() {
  std::deque<Step>& from = history.undo.size() > 1 || history.redo.empty() ? history.undo : history.redo;
  giveUp(from.front());
  from.pop_front();
}

// Keeps the song as a step of `to`, dropping the oldest steps until it fits.
void push(std::deque<Step>& to) {
  const size_t need = static_cast<size_t>(state.dataCount) * sizeof(SongEvent);
  while (history.undo.size() + (&to == &history.undo ? 1 : 0) > static_cast<size_t>(history.steps) &&
         !history.undo.empty())
    dropOldest();
  while (history.bytes + need > kUndoHistoryBytes && !(history.undo.empty() && history.redo.empty())) dropOldest();
  for (;;) {
    try {
      Step step;
      step.swap(history.spare);
      step.assign(songEvents(), songEvents() + state.dataCount);
      to.push_back(std::move(step));
      break;
    } catch (const std::bad_alloc&) {
      if (history.undo.empty() && history.redo.empty()) throw;
      dropOldest();
    }
  }
  history.bytes += need;
}

// The song becomes the newest step of `from`, which is given up.
void restore(std::deque<Step>& from) {
  Step& step = from.back();
  copyEvents(step.data(), static_cast<int>(step.size()), 0);
  setSongCount(static_cast<int>(step.size()));
  giveUp(step);
  from.pop_back();
}

}  // namespace

void setUndoSteps(int steps) {
  history.steps = steps < 1 ? 1 : steps > kMostUndoSteps ? kMostUndoSteps : steps;
  while (history.undo.size() > static_cast<size_t>(history.steps)) dropOldest();
  showCount();
}

int undoSteps() { return history.steps; }

const SongEvent* recordUndoStep() {
  for (Step& step : history.redo) giveUp(step);
  history.redo.clear();
  push(history.undo);
  showCount();
  return history.undo.back().data();
}

bool canUndo() { return !history.undo.empty(); }

bool canRedo() { return !history.redo.empty(); }

void undoStep() {
  if (!canUndo()) return;
  push(history.redo);
  restore(history.undo);
  showCount();
}

void redoStep() {
  if (!canRedo()) return;
  push(history.undo);
  restore(history.redo);
  showCount();
}

void clearUndoHistory() {
  history.undo.clear();
  history.redo.clear();
  Step().swap(history.spare);
  history.bytes = 0;
  showCount();
}

size_t undoHistoryBytes() { return history.bytes; }
