/*
 * Turns each finished pass of a sweep into a frame: a numbered PNG in a directory, a picture
 * handed to a video, or both. PassDone counts passes and picks the kept ones. In pass mode
 * FrameCounts subtracts the counts saved at the previous pass's end; in total mode it hands the
 * grid on unchanged. WriteFrame colours the counts into the one reused picture and stages, then
 * commits, the file. GridCleared must follow every emptying of the grid so that pass differences
 * start from zero again.
 */
#include "cli/frame_recorder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <span>
#include <system_error>

#include "cli/option_values.h"
#include "cli/video_encoder.h"
#include "files/png_writer.h"
#include "files/staged_file.h"
#include "session/session_model.h"

namespace chaosplane::cli {
namespace {

namespace fs = std::filesystem;

// Fifteen characters are "frame-", five digits and ".png", so only names of FrameName's form block
// a directory.
bool IsFrameName(const std::string& name) {
  return name.size() == 15 && name.starts_with("frame-") && name.ends_with(".png") &&
         std::all_of(name.begin() + 6, name.begin() + 11,
                     [](char c) { return c >= '0' && c <= '9'; });
}

std::size_t CellCount(std::int32_t side) {
  return static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
}

double LargestOf(const std::int32_t* cells, std::size_t count) {
  // An empty grid has no element to take the largest of, and the floor of 1 makes an all-zero
  // frame report 1 rather than 0.
  const std::int32_t largest = count == 0 ? 0 : *std::max_element(cells, cells + count);
  return std::max(1.0, static_cast<double>(largest));
}

}  // namespace

std::string FrameName(std::int64_t number) {
  std::array<char, 32> name{};
  std::snprintf(name.data(), name.size(), "frame-%05lld.png", static_cast<long long>(number));
  return name.data();
}

std::optional<std::string> PrepareFrameDirectory(const std::string& directory, bool overwrite) {
  std::error_code error;
  fs::create_directories(directory, error);
  if (error || !fs::is_directory(directory, error)) {
    return "--frames: cannot make the directory '" + directory +
           "': " + (error ? error.message() : std::string("not a directory"));
  }
  if (overwrite) {
    return std::nullopt;
  }
  // On a directory that cannot be opened, the iterator starts at its end, so the loop runs no
  // times and the check after it reports the error.
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    if (IsFrameName(entry.path().filename().string())) {
      return "--frames: '" + directory + "' holds frame files already (" +
             entry.path().filename().string() + "); give --overwrite to replace them";
    }
  }
  if (error) {
    return "--frames: cannot read the directory '" + directory + "': " + error.message();
  }
  return std::nullopt;
}

FrameRecorder::FrameRecorder(Settings settings, std::int32_t side)
    : settings_(std::move(settings)),
      side_(side),
      before_(settings_.mode == FrameMode::Pass ? CellCount(side) : 0, 0),
      pass_(before_.size(), 0),
      picture_(side, session::WindowGray) {}

void FrameRecorder::GridCleared() { std::fill(before_.begin(), before_.end(), 0); }

const std::int32_t* FrameRecorder::FrameCounts(const std::int32_t* cells) {
  if (settings_.mode == FrameMode::Total) {
    return cells;
  }
  for (std::size_t i = 0; i < pass_.size(); ++i) {
    // Example: a cell at 12 after the last pass and at 20 now shows 8. The subtraction must come
    // before before_ takes the new 20.
    pass_[i] = cells[i] - before_[i];
  }
  std::copy(cells, cells + before_.size(), before_.begin());
  return pass_.data();
}

void FrameRecorder::PassDone(const std::int32_t* cells, double multiplier) {
  ++passes_;
  const bool kept = (passes_ - 1) % settings_.every == 0;
  if (!kept && settings_.mode == FrameMode::Total) {
    return;
  }
  // In pass mode, unkept passes still go through FrameCounts so that before_ holds the previous
  // pass's end. With every 3, the kept pass 4 then shows pass 4 alone, not passes 2 to 4.
  const std::int32_t* counts = FrameCounts(cells);
  if (!kept) {
    return;
  }
  WriteFrame({counts, side_, LargestOf(counts, CellCount(side_)), settings_.colorMultiplier},
             multiplier);
}

void FrameRecorder::WriteFrame(const CountView& counts, double multiplier) {
  picture_.Fill(session::WindowGray);
  RenderCounts(counts, picture_, settings_.scheme);
  if (settings_.video != nullptr) {
    settings_.video->AddFrame(picture_);
  }
  if (settings_.directory.empty()) {
    ++written_;
    return;
  }
  const std::vector<files::PngText> texts = {
      {"pass", std::to_string(passes_)},
      {"multiplier", FormatShortest(multiplier)},
      {"scheme", settings_.scheme},
      {"Software", settings_.software},
  };
  const auto rows = [this](std::int32_t y, std::span<std::uint8_t> row) {
    const TColor* pixels = picture_.Row(y);
    for (std::size_t x = 0; x < static_cast<std::size_t>(side_); ++x) {
      row[3 * x] = static_cast<std::uint8_t>(RedOf(pixels[x]));
      row[3 * x + 1] = static_cast<std::uint8_t>(GreenOf(pixels[x]));
      row[3 * x + 2] = static_cast<std::uint8_t>(BlueOf(pixels[x]));
    }
  };
  // Files are numbered by frames written, from 1, not by pass. With every 3, pass 4 lands in
  // frame-00002.png.
  const std::string path = (fs::path(settings_.directory) / FrameName(written_ + 1)).string();
  files::StagedFile file(path);
  files::WriteError error = file.Stage([&](const files::ByteSink& sink) {
    return files::WritePng(side_, side_, rows, texts, sink);
  });
  // The file is committed only when staging succeeded, and written_ grows only after success.
  if (!error) {
    error = file.Commit();
  }
  if (error) {
    throw FrameError("--frames: " + *error);
  }
  ++written_;
}

}  // namespace chaosplane::cli
