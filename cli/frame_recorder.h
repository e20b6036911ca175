#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "render/picture_surface.h"
#include "render/scheme_renderer.h"

namespace chaosplane::cli {

enum class FrameMode { Pass, Total };

// A frame that could not be written; ends the sweep.
class FrameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The name of frame number n (from 1) in its directory: frame-00001.png ...
std::string FrameName(std::int64_t number);

// Makes the frame directory if it is missing, and refuses (with the reason)
// one that holds frame files already unless overwrite is set.
std::optional<std::string> PrepareFrameDirectory(const std::string& directory, bool overwrite);

class VideoEncoder;

// Writes one PNG per kept pass into a directory, and/or sends it to a video,
// while the sweep runs, each as soon as its pass ends (computed once for both): "pass" frames show
// the counts of that pass alone, "total" frames all counts so far, each coloured in the scheme with
// its own largest count. Only one frame's counts and picture (and, for a video, its RGB bytes)
// are held at a time.
class FrameRecorder {
 public:
  struct Settings {
    std::string directory;          // empty: no PNG files
    VideoEncoder* video = nullptr;  // where each frame also goes, if anywhere
    FrameMode mode = FrameMode::Pass;
    std::int32_t every = 1;  // keeps passes 1, 1 + every, 1 + 2 * every, ...
    std::string scheme;
    std::int32_t colorMultiplier = 1;
    std::string software;
  };

  // Allocates the frame's counts and picture for grids of this side once.
  FrameRecorder(Settings settings, std::int32_t side);

  // After each pass of any Run: the grid's counts now, and the pass's multiplier.
  // Throws FrameError when a frame cannot be written.
  void PassDone(const std::int32_t* cells, double multiplier);
  // The grid was emptied (a Reset): pass frames count from zero again.
  void GridCleared();

  std::int64_t Written() const { return written_; }

 private:
  // The counts this frame shows, with their largest.
  CountView FrameCounts(const std::int32_t* cells);
  void WriteFrame(const CountView& counts, double multiplier);

  Settings settings_;
  std::int32_t side_;
  std::vector<std::int32_t> before_;  // the counts at the end of the previous pass
  std::vector<std::int32_t> pass_;    // this pass's counts
  PictureSurface picture_;
  std::vector<std::uint8_t> rgb_;  // the frame as RGB bytes, with a video only
  std::int64_t passes_ = 0;
  std::int64_t written_ = 0;
};

}  // namespace chaosplane::cli
