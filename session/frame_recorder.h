// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/file_writer.h"
#include "files/staged_folder.h"
#include "render/picture_surface.h"
#include "render/scheme_renderer.h"
#include "session/frame_pipeline.h"
#include "session/look.h"
#include "session/recipe.h"

namespace chaosplane {
class ColorSums;
}

namespace chaosplane::session {

enum class FrameMode { Pass, Total };

// A frame that could not be written, or the frame folder's reason; ends the
// sweep. The texts name no program's option: each program says which of its
// settings the frames came from.
class FrameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The sweep was stopped while frames were made.
class FramesStopped : public FrameError {
 public:
  using FrameError::FrameError;
};

// The name of frame number n (from 1) of count frames: frame-00001.png ...,
// the number at least five digits wide and as wide as count, so that the names
// sort in pass order.
std::string FrameName(std::int64_t number, std::int64_t count);
// Whether a file name is a frame's: "frame-", digits, ".png".
bool IsFrameName(const std::string& name);

// Refuses (with the reason) a frame directory that cannot take the frames, or
// that holds frame files already unless overwrite is set. Makes nothing.
std::optional<std::string> CheckFrameDirectory(const std::string& directory, bool overwrite);

// The staged set of frame files of a directory; with overwrite it replaces
// the frame files there as a whole.
std::unique_ptr<files::StagedFolder> MakeFrameFolder(const std::string& directory, bool overwrite);

// How a frame is coloured: the session's scheme and colour multiplier when
// its pass ends.
struct FrameLook {
  std::string scheme;
  std::int32_t colorMultiplier = 1;
  std::optional<LookValues> look{};  // the palette look, which paints instead of the scheme
};

class SessionModel;
class VideoEncoder;

// Writes one PNG per kept pass into a directory, and/or sends it to a video,
// while the sweep runs, each as soon as its pass ends (computed once for both): "pass" frames show
// the counts of that pass alone, "total" frames all counts so far, each coloured in the scheme with
// its own largest count. Only one frame's counts and picture (and, for a video, its RGB bytes)
// are held at a time.
class FrameRecorder {
 public:
  struct Settings {
    files::StagedFolder* folder = nullptr;  // where the PNG files are staged, if anywhere
    VideoEncoder* video = nullptr;          // where each frame also goes, if anywhere
    FrameMode mode = FrameMode::Pass;
    std::int32_t every = 1;  // keeps passes 1, 1 + every, 1 + 2 * every, ...
    std::string software;
    files::CancelCheck stopped;  // asked after each pass; true ends the sweep
    // Threads that render and encode the frames while the sweep goes on, at
    // most one frame each, beside the sweep's own; 0 makes each frame on the
    // sweep's thread as its pass ends. The frames are the same either way.
    std::int32_t workers = 0;
    // In the palette look, the grid is K times finer than the frames on each
    // axis, and colour by vertex adds the grid's colour sums.
    std::int32_t supersample = 1;
    bool colorSums = false;
  };

  // Allocates the frame's counts and picture for grids of this side once.
  FrameRecorder(Settings settings, std::int32_t side);

  // After each pass of any Run: the grid's counts now, the pass's multiplier
  // and the colouring. Throws FrameError when a frame cannot be written or
  // the sweep is stopped.
  // sums are the grid's colour sums, under colour by vertex.
  void PassDone(const std::int32_t* cells, double multiplier, const FrameLook& look,
                const std::uint64_t* sums = nullptr);
  // The grid was emptied (a Reset): pass frames count from zero again.
  void GridCleared();
  // Makes a frame of each pass of model's Runs as the pass ends, from the
  // counts of grid (the plane's when null), coloured as the session is then.
  // Under colour by vertex, sums are grid's colour sums.
  void Follow(SessionModel& model, const CountGrid* grid, const ColorSums* sums = nullptr);
  // Before each action the session performs: a Reset empties the grid.
  void BeforeAction(const Action& action);

  // Writes the frames still being made; the frames are whole after it.
  // Throws FrameError as PassDone does.
  void Finish();

  std::int64_t Written() const { return written_; }

 private:
  // The counts this frame shows, with their largest.
  CountView FrameCounts(const std::int32_t* cells, std::int32_t colorMultiplier);
  void WriteFrame(const CountView& counts, double multiplier, const std::string& scheme);
  std::vector<files::PngText> TextsOf(double multiplier, const std::string& scheme) const;
  void StartFrame(const CountView& counts, double multiplier, const std::string& scheme);
  void CommitFrame(EncodedFrame frame);
  // The frame painted in the palette look from the counts and sums it shows.
  void WriteLookFrame(const CountView& counts, const std::uint64_t* sums, double multiplier,
                      const LookValues& look);
  // The colour sums this frame shows: all so far, or this pass's.
  const std::uint64_t* FrameSums(const std::uint64_t* sums);

  Settings settings_;
  std::int32_t side_;
  std::vector<std::int32_t> before_;       // the counts at the end of the previous pass
  std::vector<std::int32_t> pass_;         // this pass's counts
  std::vector<std::uint64_t> sumsBefore_;  // the same for the colour sums
  std::vector<std::uint64_t> passSums_;
  PictureSurface picture_;
  std::vector<std::uint8_t> rgb_;  // the frame as RGB bytes, with a video only
  std::int64_t passes_ = 0;
  std::int64_t written_ = 0;
  std::unique_ptr<FramePipeline> pipeline_;  // with workers only
};

}  // namespace chaosplane::session
