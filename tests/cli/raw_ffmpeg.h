// SPDX-License-Identifier: MIT
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "scratch_directory.h"

namespace chaosplane::cli::testing {

using namespace chaosplane::testing;

// An ffmpeg stand-in first on the PATH while the object lives: it keeps its
// raw input in a file and writes a stand-in video, since an empty one counts
// as a failure.
class RawFfmpeg {
 public:
  explicit RawFfmpeg(const ScratchDirectory& scratch)
      : raw_(scratch.File("raw")),
        path_(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "") {
    WriteFile(scratch.File("ffmpeg"), "#!/bin/sh\ncase \" $* \" in *\" pipe:0 \"*) cat >'" + raw_ +
                                          "'; echo video >&3;; esac\nexit 0\n");
    std::filesystem::permissions(scratch.File("ffmpeg"), std::filesystem::perms::owner_all);
    ::setenv("PATH", (scratch.Path() + ":" + path_).c_str(), 1);
  }
  ~RawFfmpeg() { ::setenv("PATH", path_.c_str(), 1); }
  RawFfmpeg(const RawFfmpeg&) = delete;
  RawFfmpeg& operator=(const RawFfmpeg&) = delete;

  std::string Raw() const { return ReadFile(raw_); }

 private:
  std::string raw_;
  std::string path_;
};

}  // namespace chaosplane::cli::testing
