// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace chaosplane::session {

// Frames kept aside to be played again later, as for a video that runs there
// and back: each frame is deflated (zlib, fastest level) into an unnamed
// file, so that memory holds one frame at a time whatever the length of the
// sweep. The file goes with the object.
class FrameSpool {
 public:
  // The spool's file is made in the directory; throws std::runtime_error
  // with the reason when it cannot be.
  FrameSpool(const std::string& directory, std::size_t frameBytes);
  ~FrameSpool();
  FrameSpool(const FrameSpool&) = delete;
  FrameSpool& operator=(const FrameSpool&) = delete;

  // Keeps one frame of frameBytes bytes; throws std::runtime_error when it
  // cannot be written.
  void Append(std::span<const std::uint8_t> frame);
  // Frame number index (from 0) into frame, which must hold frameBytes;
  // throws std::runtime_error when it cannot be read back.
  void Read(std::size_t index, std::span<std::uint8_t> frame) const;

  std::size_t Count() const { return offsets_.size(); }

 private:
  struct Stored {
    off_t offset = 0;
    std::size_t size = 0;
  };

  int file_ = -1;
  std::size_t frameBytes_;
  off_t end_ = 0;
  std::vector<Stored> offsets_;
  mutable std::vector<std::uint8_t> deflated_;
};

}  // namespace chaosplane::session
