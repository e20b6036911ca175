// SPDX-License-Identifier: MIT
#include "session/undo_history.h"

#include <utility>

namespace chaosplane::session {

void UndoHistory::Push(Entry entry) {
  redo_.clear();
  undo_.push_back(std::move(entry));
  while (undo_.size() > capacity_) {
    undo_.pop_front();
  }
}

void UndoHistory::Changing(const SessionModel& session, const ChangeKind& kind) {
  if (kind.merges && !undo_.empty() && redo_.empty() && undo_.back().kind == &kind) {
    return;
  }
  Push(Entry{&kind, session.Snapshot(), std::nullopt});
}

void UndoHistory::Placed(const Action& placement) {
  Push(Entry{&VertexChange, std::nullopt, placement});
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

bool UndoHistory::Undo(SessionModel& session) {
  if (undo_.empty()) {
    return false;
  }
  Entry entry = std::move(undo_.back());
  undo_.pop_back();
  if (entry.other) {
    std::swap(session, *entry.other);
  } else {
    session.UndoVertex();
  }
  redo_.push_back(std::move(entry));
  return true;
}

bool UndoHistory::Redo(SessionModel& session) {
  if (redo_.empty()) {
    return false;
  }
  Entry entry = std::move(redo_.back());
  redo_.pop_back();
  if (entry.other) {
    std::swap(session, *entry.other);
  } else {
    session.Apply(*entry.placement);
  }
  undo_.push_back(std::move(entry));
  return true;
}

}  // namespace chaosplane::session
