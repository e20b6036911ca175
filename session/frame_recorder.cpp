// SPDX-License-Identifier: MIT
#include "session/frame_recorder.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <span>
#include <system_error>

#include "core/color_walk.h"
#include "files/png_writer.h"
#include "files/printable_text.h"
#include "files/write_checks.h"
#include "session/look_picture.h"
#include "session/number_text.h"
#include "session/session_model.h"
#include "session/video_encoder.h"

namespace chaosplane::session {
namespace {

namespace fs = std::filesystem;

std::size_t CellCount(std::int32_t side) {
  // Widened before multiplying, so a side of 50000 gives 2,500,000,000 cells without overflowing
  // 32 bits.
  return static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
}

double LargestOf(const std::int32_t* cells, std::size_t count) {
  // The largest is never below 1: an empty or all-zero grid gives 1.0.
  const std::int32_t largest = count == 0 ? 0 : *std::max_element(cells, cells + count);
  return std::max(1.0, static_cast<double>(largest));
}

}  // namespace

std::string FrameName(std::int64_t number, std::int64_t count) {
  // A 64-bit count has at most 19 digits; the bound tells the compiler so.
  const int width = std::clamp(static_cast<int>(std::to_string(count).size()), 5, 20);
  // 48 bytes are ample: "frame-", at most 20 digits, ".png" and the terminator take 31.
  std::array<char, 48> name{};
  // The * takes the field width from width; e.g. frame 7 of 123456 gives frame-000007.png, and
  // frame 7 of 10 gives frame-00007.png.
  std::snprintf(name.data(), name.size(), "frame-%0*lld.png", width,
                static_cast<long long>(number));
  return name.data();
}

bool IsFrameName(const std::string& name) {
  // size > 10 needs at least one digit between the 6-byte prefix and the 4-byte suffix:
  // "frame-.png" fails and "frame-1.png" passes.
  return name.size() > 10 && name.starts_with("frame-") && name.ends_with(".png") &&
         std::all_of(name.begin() + 6, name.end() - 4, [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> CheckFrameDirectory(const std::string& directory, bool overwrite) {
  if (auto error = files::CheckFolderWritable(directory)) {
    return *error;
  }
  // A directory that is not there yet holds no frames, so passing the writability check is enough.
  if (!fs::exists(directory)) {
    return std::nullopt;
  }
  std::error_code error;
  // With the error_code overload, a directory that cannot be opened gives no entries and sets
  // error, which is reported after the loop.
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    // Files that are not frames are left alone and never refuse the directory.
    if (!IsFrameName(name)) {
      continue;
    }
    // The first frame file met refuses the directory and is named in the reason.
    if (!overwrite) {
      return files::QuotedText(directory) + " holds frame files already (" +
             files::PrintableText(name) + "); give --overwrite to replace them";
    }
    // With overwrite, each frame file must be replaceable; the first that is not gives the reason.
    if (auto problem = files::CheckReplaceable(entry.path().string())) {
      return *problem;
    }
  }
  if (error) {
    return "cannot read the directory " + files::QuotedText(directory) + ": " + error.message();
  }
  return std::nullopt;
}

std::unique_ptr<files::StagedFolder> MakeFrameFolder(const std::string& directory, bool overwrite) {
  files::StagedFolder::Naming naming;
  // The index from 0 becomes the frame number from 1, padded to the digits of count.
  naming.nameOf = [](std::size_t index, std::size_t count) {
    return FrameName(static_cast<std::int64_t>(index) + 1, static_cast<std::int64_t>(count));
  };
  naming.belongs = IsFrameName;
  naming.replaceSet = overwrite;
  return std::make_unique<files::StagedFolder>(directory, std::move(naming));
}

// before_ and pass_ exist only for pass frames, and the colour-sum baselines also need colorSums;
// picture_ and rgb_ are at frame size, side / supersample, so side 2048 with supersample 4 gives
// 512-pixel frames.
FrameRecorder::FrameRecorder(Settings settings, std::int32_t side)
    : settings_(std::move(settings)),
      side_(side),
      before_(settings_.mode == FrameMode::Pass ? CellCount(side) : 0, 0),
      pass_(before_.size(), 0),
      sumsBefore_(
          settings_.colorSums && settings_.mode == FrameMode::Pass ? CellCount(side) * 3 : 0, 0),
      passSums_(sumsBefore_.size(), 0),
      picture_(side / settings_.supersample, session::WindowGray),
      rgb_(settings_.video != nullptr ? CellCount(side / settings_.supersample) * 3 : 0) {
  // Each frame being made holds its counts, picture, RGB bytes and file:
  // about 12 bytes a cell, at most 512 MB of them together. Where fewer than
  // two fit, each frame is made on the sweep's thread in the buffers above.
  constexpr std::size_t kFramesBytes = std::size_t{512} << 20;
  // e.g. side 4096: 12 * 16,777,216 = 201,326,592 bytes a frame, so 536,870,912 / 201,326,592 lets
  // 2 frames fit.
  const std::size_t fitting = kFramesBytes / (12 * CellCount(side));
  // Frames in the palette look are painted on the sweep's thread.
  if (settings_.workers > 0 && fitting >= 2 && settings_.supersample == 1 && !settings_.colorSums) {
    // The workers' frames plus the one made here, cut to what fits: 4 workers with 2 fitting hold
    // 2.
    pipeline_ = std::make_unique<FramePipeline>(
        std::min(fitting, static_cast<std::size_t>(settings_.workers) + 1));
  }
}

void FrameRecorder::GridCleared() {
  // With zero baselines, the next pass frame shows every count since the Reset as that pass's own.
  std::fill(before_.begin(), before_.end(), 0);
  std::fill(sumsBefore_.begin(), sumsBefore_.end(), 0);
}

void FrameRecorder::Follow(SessionModel& model, const CountGrid* grid, const ColorSums* sums) {
  // The state is read as the pass ends, so the frame takes the scheme and look in force then; the
  // pass number is unused.
  model.SetPassSink([this, &model, grid, sums](std::int32_t, double multiplier) {
    const PlaneState& state = model.State();
    PassDone(grid != nullptr ? grid->Cells() : state.Hits.data(), multiplier,
             {state.ColorScheme, state.ColorMultiplier, model.Look()},
             sums != nullptr ? sums->Sums() : nullptr);
  });
}

void FrameRecorder::BeforeAction(const Action& action) {
  if (std::holds_alternative<Reset>(action)) {
    GridCleared();
  }
}

CountView FrameRecorder::FrameCounts(const std::int32_t* cells, std::int32_t colorMultiplier) {
  const std::size_t count = CellCount(side_);
  if (settings_.mode == FrameMode::Total) {
    // Total frames show the live grid, and its largest is scanned again for each frame.
    return {cells, side_, LargestOf(cells, count), colorMultiplier};
  }
  // This pass's counts, the counts to subtract next time and the largest, in one go.
  std::int32_t largest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t now = cells[i];
    // e.g. a cell at 7 before and 12 now shows 5 and keeps 12 for the next pass.
    const std::int32_t added = now - before_[i];
    pass_[i] = added;
    before_[i] = now;
    largest = std::max(largest, added);
  }
  return {pass_.data(), side_, std::max(1.0, static_cast<double>(largest)), colorMultiplier};
}

const std::uint64_t* FrameRecorder::FrameSums(const std::uint64_t* sums) {
  if (sums == nullptr || settings_.mode == FrameMode::Total) {
    return sums;
  }
  for (std::size_t i = 0; i < sumsBefore_.size(); ++i) {
    // The same baseline scheme as FrameCounts, with three sums a cell.
    passSums_[i] = sums[i] - sumsBefore_[i];
    sumsBefore_[i] = sums[i];
  }
  return passSums_.data();
}

void FrameRecorder::PassDone(const std::int32_t* cells, double multiplier, const FrameLook& look,
                             const std::uint64_t* sums) {
  // Asked before the pass is counted, so a stopped sweep makes no frame of it.
  if (settings_.stopped && settings_.stopped()) {
    throw FramesStopped("interrupted");
  }
  ++passes_;
  // every 3 keeps passes 1, 4 and 7, where passes_ - 1 is 0, 3 and 6.
  const bool kept = (passes_ - 1) % settings_.every == 0;
  // A skipped pass still moves the sums baseline, so the next kept frame's sums cover its own pass
  // only.
  if (settings_.colorSums && !kept && settings_.mode == FrameMode::Pass && sums != nullptr) {
    std::copy(sums, sums + sumsBefore_.size(), sumsBefore_.begin());
  }
  // The palette look takes precedence over the pipeline and is always painted on this thread.
  if (kept && look.look) {
    const CountView counts = FrameCounts(cells, look.colorMultiplier);
    WriteLookFrame(counts, FrameSums(settings_.colorSums ? sums : nullptr), multiplier, *look.look);
  } else if (kept && pipeline_) {
    StartFrame(FrameCounts(cells, look.colorMultiplier), multiplier, look.scheme);
  } else if (kept) {
    WriteFrame(FrameCounts(cells, look.colorMultiplier), multiplier, look.scheme);
  } else if (settings_.mode == FrameMode::Pass) {
    // Skipped passes move the counts baseline too: with every 3, pass 4's frame shows pass 4
    // alone, not passes 2 to 4.
    std::copy(cells, cells + before_.size(), before_.begin());
  }
}

void FrameRecorder::WriteFrame(const CountView& counts, double multiplier,
                               const std::string& scheme) {
  // picture_ is reused, so the previous frame is cleared first.
  picture_.Fill(session::WindowGray);
  RenderCounts(counts, picture_, scheme);
  if (settings_.video != nullptr) {
    // Converted once, for the video and the PNG file alike.
    PixelsToRgb(picture_.Row(0), CellCount(side_), rgb_.data());
    settings_.video->AddFrame(rgb_);
  }
  // Without a folder, the frame counts as written once the video has it, or at once when there is
  // neither.
  if (settings_.folder == nullptr) {
    ++written_;
    return;
  }
  const std::vector<files::PngText> texts = TextsOf(multiplier, scheme);
  const auto width = static_cast<std::size_t>(side_);
  const auto rows = [this, width](std::int32_t y, std::span<std::uint8_t> row) {
    // rgb_ is empty without a video, so rows are converted one at a time; with a video, they are
    // copied from the conversion above.
    if (rgb_.empty()) {
      PixelsToRgb(picture_.Row(y), width, row.data());
    } else {
      const auto* converted = rgb_.data() + static_cast<std::size_t>(y) * width * 3;
      std::copy(converted, converted + width * 3, row.begin());
    }
  };
  const files::WriteError error = settings_.folder->Stage([&](const files::ByteSink& sink) {
    return files::WritePng(side_, side_, rows, texts, sink);
  });
  // A failed write throws before written_ counts the frame.
  if (error) {
    throw FrameError(*error);
  }
  ++written_;
}

std::vector<files::PngText> FrameRecorder::TextsOf(double multiplier,
                                                   const std::string& scheme) const {
  return {
      {"pass", std::to_string(passes_)},
      {"multiplier", session::FormatShortest(multiplier)},
      {"scheme", scheme},
      {"Software", settings_.software},
  };
}

void FrameRecorder::StartFrame(const CountView& counts, double multiplier,
                               const std::string& scheme) {
  FrameJob job;
  // Copied, because pass_ and the grid change with later passes while a thread may still be
  // encoding.
  job.cells.assign(counts.cells, counts.cells + CellCount(side_));
  job.side = side_;
  job.maxHits = counts.maxHits;
  job.colorMultiplier = counts.colorMultiplier;
  job.scheme = scheme;
  job.texts = TextsOf(multiplier, scheme);
  job.rgb = settings_.video != nullptr;
  job.png = settings_.folder != nullptr;
  // Push may first hand earlier frames to CommitFrame, so files and video frames go out in pass
  // order; their FrameError leaves through here.
  pipeline_->Push(std::move(job), [this](EncodedFrame frame) { CommitFrame(std::move(frame)); });
}

// The frame made off the sweep's thread, in the order of its pass: to the
// video and the folder, as WriteFrame sends it.
void FrameRecorder::CommitFrame(EncodedFrame frame) {
  if (settings_.video != nullptr) {
    settings_.video->AddFrame(frame.rgb);
  }
  if (settings_.folder != nullptr) {
    // An encoding error matters only when the folder wants the file.
    if (!frame.error.empty()) {
      throw FrameError(frame.error);
    }
    // A refused write is the staged file's own error.
    const files::WriteError error = settings_.folder->Stage([&frame](const files::ByteSink& sink) {
      // The encoded file goes to the sink in one piece.
      sink(frame.png);
      return std::string();
    });
    if (error) {
      throw FrameError(*error);
    }
  }
  ++written_;
}

void FrameRecorder::Finish() {
  if (pipeline_) {
    // Waits for each frame still held, oldest first; without a pipeline, every frame is written
    // already.
    pipeline_->Drain([this](EncodedFrame frame) { CommitFrame(std::move(frame)); });
  }
}

void FrameRecorder::WriteLookFrame(const CountView& counts, const std::uint64_t* sums,
                                   double multiplier, const LookValues& look) {
  LookSettings settings = PainterSettings(look);
  settings.supersample = settings_.supersample;
  if (sums == nullptr) {
    // Without sums, the look falls back to density colouring.
    settings.colorBy = ColorBy::Density;
  }
  const Palette palette = PaletteOf(look);
  const LookPicture painted = PaintLook(counts.cells, sums, side_, palette, settings);
  if (settings_.video != nullptr) {
    // The video stays 8-bit: a 16-bit frame file is painted again for it.
    const LookPicture eight =
        settings.depth == 8 ? painted : PaintLook(counts.cells, sums, side_, palette, [&settings] {
          LookSettings at8 = settings;
          at8.depth = 8;
          return at8;
        }());
    std::copy(eight.rgb.begin(), eight.rgb.end(), rgb_.begin());
    settings_.video->AddFrame(rgb_);
  }
  if (settings_.folder == nullptr) {
    ++written_;
    return;
  }
  // Texts in order: pass, multiplier, the look's own, then Software last.
  std::vector<files::PngText> texts{{"pass", std::to_string(passes_)},
                                    {"multiplier", session::FormatShortest(multiplier)}};
  for (files::PngText& text : LookTexts(look)) {
    texts.push_back(std::move(text));
  }
  texts.push_back({"Software", settings_.software});
  const files::WriteError error = settings_.folder->Stage(
      [&](const files::ByteSink& sink) { return files::WritePng(painted, texts, sink); });
  if (error) {
    throw FrameError(*error);
  }
  ++written_;
}

}  // namespace chaosplane::session
