// SPDX-License-Identifier: MIT
#include "session/frame_spool.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "files/printable_text.h"

namespace chaosplane::session {
namespace {

// Reads errno when called, so it must come straight after the failing call.
std::string SystemError() { return std::strerror(errno); }

}  // namespace

FrameSpool::FrameSpool(const std::string& directory, std::size_t frameBytes)
    : frameBytes_(frameBytes), deflated_(compressBound(static_cast<uLong>(frameBytes))) {
  std::string pattern =
      (directory.empty() ? std::string(".") : directory) + "/.chaosplane-frames-XXXXXX";
  // mkostemp fills in the XXXXXX of pattern with the name it made; O_CLOEXEC keeps the descriptor
  // out of programs started later.
  file_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (file_ < 0) {
    throw std::runtime_error("cannot make a file for the frames of the way back in " +
                             files::QuotedText(directory.empty() ? "." : directory) + ": " +
                             SystemError());
  }
  ::unlink(pattern.c_str());
}

FrameSpool::~FrameSpool() { ::close(file_); }

void FrameSpool::Append(std::span<const std::uint8_t> frame) {
  uLongf size = static_cast<uLongf>(deflated_.size());
  // A frame of any other size is refused before compression.
  if (frame.size() != frameBytes_ ||
      compress2(deflated_.data(), &size, frame.data(), static_cast<uLong>(frame.size()),
                Z_BEST_SPEED) != Z_OK) {
    throw std::runtime_error("cannot compress a frame for the way back");
  }
  for (std::size_t done = 0; done < size;) {
    // pwrite at end_ plus what is done ignores the file position; the loop finishes short writes
    // and retries on EINTR.
    const ssize_t written =
        ::pwrite(file_, deflated_.data() + done, size - done, end_ + static_cast<off_t>(done));
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      throw std::runtime_error("cannot keep a frame for the way back: " + SystemError());
    }
    done += static_cast<std::size_t>(written);
  }
  // Recorded only once the whole frame is on file; a failed Append leaves end_ where it was, so
  // the next frame writes over its bytes.
  offsets_.push_back({end_, size});
  end_ += static_cast<off_t>(size);
}

void FrameSpool::Read(std::size_t index, std::span<std::uint8_t> frame) const {
  // at throws std::out_of_range for an index at or past Count().
  const Stored stored = offsets_.at(index);
  for (std::size_t done = 0; done < stored.size;) {
    // The deflated bytes land in the scratch buffer deflated_, which is why it is mutable.
    const ssize_t got = ::pread(file_, deflated_.data() + done, stored.size - done,
                                stored.offset + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      throw std::runtime_error("cannot read a frame of the way back: " +
                               (got == 0 ? std::string("the file is short") : SystemError()));
    }
    done += static_cast<std::size_t>(got);
  }
  uLongf size = static_cast<uLongf>(frame.size());
  if (frame.size() != frameBytes_ ||
      uncompress(frame.data(), &size, deflated_.data(), static_cast<uLong>(stored.size)) != Z_OK ||
      size != frameBytes_) {
    throw std::runtime_error("a frame of the way back does not read back whole");
  }
}

}  // namespace chaosplane::session
