// SPDX-License-Identifier: MIT
#include "session/undo_history.h"

#include <algorithm>
#include <utility>

namespace chaosplane::session {

// Clearing redo_ first means a new change ends whatever Redo could make again; with redo_ then
// empty, trimming undo_ alone keeps Size() at most capacity_, dropping the oldest entries first.
void UndoHistory::Push(Entry entry) {
  redo_.clear();
  undo_.push_back(std::move(entry));
  while (undo_.size() > capacity_) {
    undo_.pop_front();
  }
}

// Builds a fresh grid of the same side and copies every cell count, then MaxHits and View, so the
// copy draws and counts like the original.
std::unique_ptr<CountGrid> CopyOfGrid(const CountGrid& grid) {
  auto copy = std::make_unique<CountGrid>(grid.Side());
  std::copy_n(grid.Cells(), grid.CellCount(), copy->Cells());
  copy->MaxHits = grid.MaxHits;
  copy->View = grid.View;
  return copy;
}

void UndoHistory::Changing(const SessionModel& session, const CountGrid* grid,
                           const ChangeKind& kind) {
  // A merging change joins the newest entry only when that entry is of the very same kind
  // (compared by address) and nothing has been undone since, so the snapshot from before a slider
  // drag's first value covers the whole drag.
  if (kind.merges && !undo_.empty() && redo_.empty() && undo_.back().kind == &kind) {
    return;
  }
  Entry entry{&kind, session.Snapshot(), nullptr, std::nullopt};
  if (grid != nullptr) {
    entry.grid = CopyOfGrid(*grid);
  }
  // The copy counts into its own grid, never into the session's.
  entry.other->CountInto(entry.grid.get());
  Push(std::move(entry));
}

void UndoHistory::Placed(const Action& placement) {
  Push(Entry{&VertexChange, std::nullopt, nullptr, placement});
}

void UndoHistory::Swap(Entry& entry, SessionModel& session, std::unique_ptr<CountGrid>& grid) {
  // After the swap the entry holds the session and grid from the other side of the change, which
  // is why Undo and Redo can use this same swap in turn.
  std::swap(session, *entry.other);
  std::swap(grid, entry.grid);
}

void UndoHistory::Clear() {
  undo_.clear();
  redo_.clear();
}

std::string_view UndoHistory::UndoName() const {
  return undo_.empty() ? std::string_view() : undo_.back().kind->name;
}

std::string_view UndoHistory::RedoName() const {
  return redo_.empty() ? std::string_view() : redo_.back().kind->name;
}

bool UndoHistory::Undo(SessionModel& session, std::unique_ptr<CountGrid>& grid) {
  if (undo_.empty()) {
    return false;
  }
  Entry entry = std::move(undo_.back());
  undo_.pop_back();
  if (entry.other) {
    Swap(entry, session, grid);
  } else {
    // A placement entry carries no snapshot: Undo removes the vertex through the session, and Redo
    // replays the recorded placement action.
    session.UndoVertex();
  }
  redo_.push_back(std::move(entry));
  return true;
}

bool UndoHistory::Redo(SessionModel& session, std::unique_ptr<CountGrid>& grid) {
  if (redo_.empty()) {
    return false;
  }
  Entry entry = std::move(redo_.back());
  redo_.pop_back();
  if (entry.other) {
    Swap(entry, session, grid);
  } else {
    session.Apply(*entry.placement);
  }
  undo_.push_back(std::move(entry));
  return true;
}

bool UndoHistory::Withdraw(SessionModel& session, std::unique_ptr<CountGrid>& grid) {
  if (!Undo(session, grid)) {
    return false;
  }
  // Undo has just pushed this entry onto the back of redo_, so dropping it there leaves no trace
  // of the change.
  redo_.pop_back();
  return true;
}

}  // namespace chaosplane::session
