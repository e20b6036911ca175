// SPDX-License-Identifier: MIT
// A copy of a session, for Undo: every member, so that swapping it back
// gives the same plane, picture, recipe and further walk as before.
#include <algorithm>

#include "session/session_model.h"

namespace chaosplane::session {

SessionModel SessionModel::Snapshot() const {
  SessionModel copy;
  *copy.state_ = *state_;
  copy.generator_ = generator_;
  if (picture_) {
    copy.picture_ = std::make_unique<ImageSurface>(WindowGray, HugePagePixels(ImageSurface::Size));
    for (std::int32_t y = 0; y < ImageSurface::Size; ++y) {
      std::copy_n(picture_->Row(y), ImageSurface::Size, copy.picture_->MutableRow(y));
    }
  }
  copy.unmadeDots_ = unmadeDots_;
  copy.history_ = history_;
  copy.undoable_ = undoable_;
  copy.passes_ = passes_;
  copy.runsSinceReset_ = runsSinceReset_;
  copy.pictureIndex_ = pictureIndex_;
  copy.grid_ = grid_;
  copy.sums_ = sums_;
  copy.ownSums_ = CopyOfSums(ownSums_.get());
  copy.look_ = look_;
  copy.passSink_ = passSink_;
  copy.passTold_ = passTold_;
  copy.sweep_ = ParallelSweep(sweep_.Threads());
  copy.renderPending_ = renderPending_;
  copy.countsShown_ = countsShown_;
  copy.windowGiven_ = windowGiven_;
  return copy;
}

}  // namespace chaosplane::session
