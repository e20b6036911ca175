// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>

#include "core/count_grid.h"
#include "session/recipe.h"
#include "session/session_model.h"

namespace chaosplane::session {

// A kind of change of the work that Undo can take back. A change of a kind
// that merges, made right after another of the same kind, joins it: a slider
// dragged through many values is one change.
//
// A new kind of change is one line here, and one call of
// UndoHistory::Changing (through the window's BeginChange) before the
// handler changes the session, e.g.
//   inline constexpr ChangeKind ViewChange{"View", true};
struct ChangeKind {
  std::string_view name;
  bool merges = false;
};
inline constexpr ChangeKind VertexChange{"Vertex"};  // a click; kept by Placed
inline constexpr ChangeKind ResetChange{"Reset"};
inline constexpr ChangeKind LayoutChange{"Place Vertices"};
inline constexpr ChangeKind RuleChange{"Vertex Choice"};
inline constexpr ChangeKind TravelFromChange{"Travel From", true};
inline constexpr ChangeKind TravelToChange{"Travel To", true};
inline constexpr ChangeKind TravelStepChange{"Travel Step", true};
inline constexpr ChangeKind ColorMultiplierChange{"Color Multiplier", true};
inline constexpr ChangeKind SchemeChange{"Color Scheme"};
inline constexpr ChangeKind SweepValuesChange{"Sweep Values"};
inline constexpr ChangeKind LookChange{"Colour"};
inline constexpr ChangeKind ViewChange{"View"};
inline constexpr ChangeKind DragChange{"Drag Vertex"};
inline constexpr ChangeKind DeleteChange{"Delete Vertex"};
inline constexpr ChangeKind MapsChange{"Place Maps"};

// A copy of the grid: its counts, largest count and view.
std::unique_ptr<CountGrid> CopyOfGrid(const CountGrid& grid);

// The changes Undo can take back and Redo can make again, newest last.
//
// A change keeps a snapshot of the whole session from before it (about 2 MB:
// the plane's counts and the picture), and a copy of the grid it counts into
// when that is not the plane's own (a view's, 1 MB); Undo swaps both with the
// session and its grid, so that the picture, the counts, the view, the
// generator and the recipe are exactly those before the change, and Redo
// swaps back. A vertex placed is lighter: Undo
// removes it as the session's own UndoVertex does (its dot gives way to the
// pixel under it, and the recipe records the undo), and Redo places it again.
// A Run is no change to take back: it ends the history, as it ends what
// UndoVertex can remove.
class UndoHistory {
 public:
  // Most changes kept, Undo and Redo together; the oldest go first.
  static constexpr std::size_t DefaultCapacity = 50;

  explicit UndoHistory(std::size_t capacity = DefaultCapacity) : capacity_(capacity) {}

  // Before a change of that kind: keeps the session as it is, with a copy of
  // grid, the grid it counts into (nullptr: the plane's own), unless the
  // change joins the last one. Forgets what Redo could make again.
  void Changing(const SessionModel& session, const CountGrid* grid, const ChangeKind& kind);
  // After the session placed a vertex by placement (a PlaceVertex or
  // PlaceExactVertex).
  void Placed(const Action& placement);
  // Forgets everything (after a Run or an Open).
  void Clear();

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // The name of the change Undo or Redo would take back or make again.
  std::string_view UndoName() const;
  std::string_view RedoName() const;
  std::size_t Size() const { return undo_.size() + redo_.size(); }

  // Takes back the newest change, or makes again the last one taken back;
  // false, changing nothing, when there is none. grid is the grid the session
  // counts into, which is swapped with the session.
  bool Undo(SessionModel& session, std::unique_ptr<CountGrid>& grid);
  bool Redo(SessionModel& session, std::unique_ptr<CountGrid>& grid);
  // Takes back the newest change and forgets it, as if it had never been
  // begun (a press that turned out to be a pan); false when there is none.
  bool Withdraw(SessionModel& session, std::unique_ptr<CountGrid>& grid);

 private:
  struct Entry {
    const ChangeKind* kind;
    std::optional<SessionModel> other;  // the session on the other side of the change
    std::unique_ptr<CountGrid> grid;    // the grid that session counts into, if not its own
    std::optional<Action> placement;    // a vertex placed, instead of a snapshot
  };
  void Push(Entry entry);
  // Swaps the entry's side of the change with the session's.
  static void Swap(Entry& entry, SessionModel& session, std::unique_ptr<CountGrid>& grid);

  std::size_t capacity_;
  std::deque<Entry> undo_;
  std::deque<Entry> redo_;
};

}  // namespace chaosplane::session
