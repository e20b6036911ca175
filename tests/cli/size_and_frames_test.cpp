// SPDX-License-Identifier: MIT
// --size, and the sweep as frames: the program run as a child process against
// the engine and renderer in-process.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/iteration_sweep.h"
#include "program_runner.h"
#include "raw_ffmpeg.h"
#include "render/picture_surface.h"
#include "render/scheme_renderer.h"
#include "scratch_directory.h"
#include "test_png_decoder.h"

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;

namespace {

// Three vertices as x,y pairs; every program run in this file starts from them.
const std::vector<std::string> kTriangle = {"--vertex", "10,490",   "--vertex",
                                            "490,490",  "--vertex", "250,10"};

// `more` is taken by value and appended after the vertices, so the vertex options always come
// first.
std::vector<std::string> Triangle(std::vector<std::string> more) {
  std::vector<std::string> arguments = kTriangle;
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// The --size value is passed as text exactly as written; exitCode is 0 where the side is accepted
// and 2 where the option value is refused.
struct SizeCase {
  std::string value;
  int exitCode;
};

class SizeOptionTest : public ::testing::TestWithParam<SizeCase> {};

// No pass runs (--from above --to), so even the largest side is quick; a bad
// side is refused before anything is written.
TEST_P(SizeOptionTest, AcceptsFiveHundredTo8192) {
  const ScratchDirectory scratch;
  const ProgramResult result = RunProgram({"--size", GetParam().value, "--from", "0.6", "--to",
                                           "0.5", "--output", scratch.File("p.png")});
  EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.err;
  // Only accepted values reach stoi, and they are whole numbers, so it reads back the exact side;
  // the picture must be square at that side.
  if (GetParam().exitCode == 0) {
    const DecodedPng png = DecodePng(ReadFile(scratch.File("p.png")));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, static_cast<std::uint32_t>(std::stoi(GetParam().value)));
    EXPECT_EQ(png.height, png.width);
  } else {
    EXPECT_NE(result.err.find("--size: accepts a whole number from 500 to 8192"), std::string::npos)
        << result.err;
    // A refused side leaves the scratch directory empty, so not even a partial p.png is written.
    EXPECT_TRUE(scratch.Entries().empty());
  }
}

// Both edges of the range (499/500 and 8192/8193), zero, a word and a fraction; "1000.5" lies
// inside the range and is still refused because it is not whole.
INSTANTIATE_TEST_SUITE_P(Values, SizeOptionTest,
                         ::testing::Values(SizeCase{"499", 2}, SizeCase{"500", 0},
                                           SizeCase{"8192", 0}, SizeCase{"8193", 2},
                                           SizeCase{"0", 2}, SizeCase{"big", 2},
                                           SizeCase{"1000.5", 2}));

TEST(SizeTest, HelpStatesTheMemoryAt8192) {
  const ProgramResult result = RunProgram({"--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("256 MB each at 8192"), std::string::npos) << result.out;
}

// The engine's own grid of side 1000 for three Runs of the triangle.
std::unique_ptr<CountGrid> EngineGrid(std::int32_t side, int runs) {
  // The same vertices in the same order as kTriangle, and a default-constructed generator; the
  // equality checks below only hold if the program builds its plane and generator the same way.
  auto state = std::make_unique<PlaneState>();
  AddVertex(*state, 10, 490);
  AddVertex(*state, 490, 490);
  AddVertex(*state, 250, 10);
  auto grid = std::make_unique<CountGrid>(side);
  RandomGenerator generator;
  for (int run = 0; run < runs; ++run) {
    // Every run adds onto the same grid and continues the one generator's sequence, so three runs
    // give the counts of three sweeps together.
    RunSweep(*state, *grid, generator);
  }
  return grid;
}

// Reads the cell at column x, row y of row-major npy data, each cell four little-endian bytes
// taken as a signed 32-bit value; bytes 0x10,0x27,0,0 give 10000.
std::int32_t NpyCell(const std::string& npy, std::size_t dataStart, std::size_t side, std::size_t x,
                     std::size_t y) {
  std::uint32_t value = 0;
  // For side 1000, x 20 and y 979 the cell starts (979 * 1000 + 20) * 4 = 3916080 bytes after
  // dataStart.
  const std::size_t at = dataStart + (y * side + x) * 4;
  for (std::size_t i = 0; i < 4; ++i) {
    // Going through unsigned char first keeps bytes above 127 from sign-extending into the upper
    // bits.
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(npy[at + i])) << (8 * i);
  }
  return static_cast<std::int32_t>(value);
}

TEST(SizeTest, PictureAndGridsComeAtTheFinerSide) {
  const ScratchDirectory scratch;
  const ProgramResult result =
      RunProgram(Triangle({"--runs", "3", "--size", "1000", "--scheme", "Log Blue to Red",
                           "--output", scratch.File("p.png"), "--grid", scratch.File("g.npy")}));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // The in-process grid must agree with the child's: its MaxHits, cut to an int, has to appear as
  // max_hits in the summary line.
  const auto grid = EngineGrid(1000, 3);
  EXPECT_NE(result.out.find("\"max_hits\":" + std::to_string(static_cast<int>(grid->MaxHits))),
            std::string::npos)
      << result.out;

  // The expected picture is rendered in-process from the engine grid with the same scheme; the
  // decoded PNG has to match it pixel for pixel.
  PictureSurface expected(1000, 0x808080);
  RenderCounts({grid->Cells(), 1000, grid->MaxHits, 1}, expected, "Log Blue to Red");
  const DecodedPng png = DecodePng(ReadFile(scratch.File("p.png")));
  ASSERT_TRUE(png.ok);
  ASSERT_EQ(png.width, 1000U);
  ASSERT_EQ(png.height, 1000U);
  std::size_t mismatches = 0;
  for (std::int32_t y = 0; y < 1000; ++y) {
    for (std::int32_t x = 0; x < 1000; ++x) {
      // Pixels are packed as three bytes per pixel with no row padding, so x 1, y 2 starts at (2 *
      // 1000 + 1) * 3 = 6003.
      const std::size_t at = (static_cast<std::size_t>(y) * 1000 + static_cast<std::size_t>(x)) * 3;
      if (MakeColor(png.pixels[at], png.pixels[at + 1], png.pixels[at + 2]) !=
          expected.Pixel(x, y)) {
        ++mismatches;
      }
    }
  }
  EXPECT_EQ(mismatches, 0U);
  // The PNG carries the side as a text entry named "size".
  EXPECT_EQ(png.texts.at("size"), "1000");

  const std::string npy = ReadFile(scratch.File("g.npy"));
  ASSERT_NE(npy.find("'shape': (1000, 1000)"), std::string::npos);
  // The npy header length is not fixed, so the data is located from the end: the last 1000 * 1000
  // * 4 = 4000000 bytes are the cells.
  const std::size_t dataStart = npy.size() - std::size_t{1000} * 1000 * 4;
  for (const auto& [x, y] : std::vector<std::pair<std::int32_t, std::int32_t>>{
           {20, 979}, {979, 979}, {500, 20}, {0, 0}, {600, 700}}) {
    EXPECT_EQ(
        NpyCell(npy, dataStart, 1000, static_cast<std::size_t>(x), static_cast<std::size_t>(y)),
        grid->At(x, y))
        << x << "," << y;
  }
}

TEST(SizeTest, CsvGridHasOneLinePerRow) {
  const ScratchDirectory scratch;
  // A 640 side must give 640 lines of 640 values: one newline per row and 639 commas in each,
  // 408960 in all, so there is no header line.
  ASSERT_EQ(RunProgram(Triangle({"--size", "640", "--grid", scratch.File("g.csv")})).exitCode, 0);
  const std::string csv = ReadFile(scratch.File("g.csv"));
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 640);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), ','), 640 * 639);
}

// The tests below expect ten passes from this range, the last at the accumulated
// 0.5900000000000001, so no pass is made at 0.60 itself.
const std::vector<std::string> kTenPasses = {"--from", "0.50", "--to", "0.60", "--step", "0.01"};

// Vertices first, then the sweep range, then the options of the test.
std::vector<std::string> TenPasses(std::vector<std::string> more) {
  std::vector<std::string> arguments = Triangle(kTenPasses);
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// The fixed "0000" prefix gives five-digit names for 1 to 9; when count reaches 10 the last name
// is set to frame-00010.png. The tests ask for at most ten.
std::vector<std::string> FrameNames(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    names.push_back("frame-0000" + std::to_string(i) + ".png");
  }
  if (count >= 10) {
    names.back() = "frame-00010.png";
  }
  return names;
}

TEST(FramesTest, TenPassesWriteTenFramesTheLastTotalOneTheFinalPicture) {
  const ScratchDirectory scratch;
  const std::string frames = scratch.File("frames");  // made by the program
  const ProgramResult result = RunProgram(TenPasses(
      {"--frames", frames, "--frame-mode", "total", "--output", scratch.File("final.png")}));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Both the pass count and the frame count of the summary must be 10.
  EXPECT_NE(result.out.find("\"passes\":10,"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find(",\"frames\":10}"), std::string::npos) << result.out;

  std::vector<std::string> written;
  for (int i = 1; i <= 10; ++i) {
    const std::string name = FrameNames(10)[static_cast<std::size_t>(i - 1)];
    const DecodedPng frame = DecodePng(ReadFile(frames + "/" + name));
    ASSERT_TRUE(frame.ok) << name;
    // Each frame records its pass number, counted from 1, and the multiplier it was made at.
    EXPECT_EQ(frame.texts.at("pass"), std::to_string(i));
    written.push_back(frame.texts.at("multiplier"));
  }
  EXPECT_EQ(written.front(), "0.5");
  EXPECT_EQ(written[1], "0.51");
  EXPECT_EQ(written.back(), "0.5900000000000001");  // accumulated sum, as the sweep runs it
  const DecodedPng last = DecodePng(ReadFile(frames + "/frame-00010.png"));
  const DecodedPng final = DecodePng(ReadFile(scratch.File("final.png")));
  ASSERT_TRUE(final.ok);
  // In total mode the last frame holds the same pixels as the final picture.
  EXPECT_EQ(last.pixels, final.pixels);
}

TEST(FramesTest, PassFramesEveryThirdPassAtTheFinerSide) {
  const ScratchDirectory scratch;
  const ProgramResult result =
      RunProgram(TenPasses({"--frames", scratch.Path(), "--frame-every", "3", "--size", "600"}));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(scratch.Entries(), FrameNames(4));
  // Passes 1, 4, 7 and 10; each a picture of its own pass only.
  const DecodedPng fourth = DecodePng(ReadFile(scratch.File("frame-00004.png")));
  ASSERT_TRUE(fourth.ok);
  EXPECT_EQ(fourth.width, 600U);
  // The fourth file is pass 10, so frame files are numbered by how many were written, not by pass.
  EXPECT_EQ(fourth.texts.at("pass"), "10");
  const DecodedPng first = DecodePng(ReadFile(scratch.File("frame-00001.png")));
  // In pass mode each frame shows only its own pass, so the first and fourth pictures differ.
  EXPECT_NE(first.pixels, fourth.pixels);
}

TEST(FramesTest, ExistingFramesAreKeptUnlessOverwriteIsGiven) {
  const ScratchDirectory scratch;
  // A file of the frames' naming, not a PNG, already sits in the target directory.
  WriteFile(scratch.File("frame-00003.png"), "old");
  const ProgramResult refused =
      RunProgram(Triangle({"--frames", scratch.Path(), "--output", scratch.File("p.png")}));
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find("--overwrite"), std::string::npos) << refused.err;
  // The refusal (exit 1, not the 2 of a bad value) leaves the old file alone and writes no p.png.
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"frame-00003.png"});

  // --overwrite replaces the whole set: the old third frame is not one of the new ones.
  const ProgramResult replaced = RunProgram(Triangle({"--frames", scratch.Path(), "--overwrite"}));
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
  // With no sweep options there is a single pass, so the new set is only frame-00001.png and the
  // old third frame is removed.
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"frame-00001.png"});
}

// What ffprobe reports of a video's first stream: "codec,width,height,frames".
std::string Probe(const std::string& path) {
  // The path is wrapped in single quotes; -count_frames makes ffprobe decode the stream so
  // nb_read_frames is a real count, and csv=p=0 drops the section name. If ffprobe cannot be
  // started, the result is an empty string.
  const std::string command =
      "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
      "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '" +
      path + "'";
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 256> buffer{};
    // fgets reads at most 255 characters per call, so a longer line is gathered over several
    // calls.
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
      out += buffer.data();
    }
    ::pclose(pipe);
  }
  // Trailing newlines are stripped so the result can be compared with a plain
  // "codec,width,height,frames" string.
  while (!out.empty() && out.back() == '\n') {
    out.pop_back();
  }
  return out;
}

// The expected probe text for the video file; in these cases the codec follows the file's
// extension.
struct VideoCase {
  std::string name;
  std::vector<std::string> extra;
  std::string probed;
};

class VideoTest : public ::testing::TestWithParam<VideoCase> {};

TEST_P(VideoTest, TenPassesDecodeToTenFramesAtTheRequestedSize) {
  const ScratchDirectory scratch;
  std::vector<std::string> arguments = TenPasses({"--video", scratch.File(GetParam().name)});
  arguments.insert(arguments.end(), GetParam().extra.begin(), GetParam().extra.end());
  const ProgramResult result = RunProgram(arguments);
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find(",\"frames\":10}"), std::string::npos) << result.out;
  EXPECT_EQ(Probe(scratch.File(GetParam().name)), GetParam().probed);
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{GetParam().name});  // no temporaries
}

// The loop case gives 18 frames: ten going forward and eight coming back. Sizes not given default
// to 500.
INSTANTIATE_TEST_SUITE_P(
    Formats, VideoTest,
    ::testing::Values(VideoCase{"sweep.mp4", {}, "h264,500,500,10"},
                      VideoCase{"sweep.webm", {"--size", "640", "--fps", "12"}, "vp9,640,640,10"},
                      VideoCase{"sweep.gif", {"--frame-mode", "total"}, "gif,500,500,10"},
                      VideoCase{"sweep.loop.mp4", {"--loop"}, "h264,500,500,18"}),
    [](const auto& param) {
      // substr(6) drops "sweep.", and dots become underscores because gtest test names allow only
      // letters, digits and underscores.
      std::string name = param.param.name.substr(6);
      std::replace(name.begin(), name.end(), '.', '_');
      return name;
    });

// With --frame-every 2 over ten passes, five frames (passes 1, 3, 5, 7, 9) go to both the video
// and the frame directory.
TEST(VideoTest, FramesAndVideoTogetherComputeTheSameFrames) {
  const ScratchDirectory scratch;
  const ProgramResult result = RunProgram(TenPasses(
      {"--video", scratch.File("s.mp4"), "--frames", scratch.File("f"), "--frame-every", "2"}));
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find(",\"frames\":5}"), std::string::npos) << result.out;
  EXPECT_EQ(Probe(scratch.File("s.mp4")), "h264,500,500,5");
  EXPECT_TRUE(std::filesystem::exists(scratch.File("f/frame-00005.png")));
}

// The pixels of the frame files, one after another, in the order given (from 1).
std::string FramePixels(const ScratchDirectory& scratch, const std::vector<int>& order) {
  std::string frames;
  for (const int number : order) {
    // The last of FrameNames(number) is the file name of frame `number`; numbers from 1 to 10
    // work.
    const DecodedPng frame = DecodePng(ReadFile(scratch.File("f/" + FrameNames(number).back())));
    EXPECT_TRUE(frame.ok) << number;
    frames.append(frame.pixels.begin(), frame.pixels.end());
  }
  return frames;
}

// What goes down the pipe is the frame files' pixels exactly, and the last
// total frame is the final picture (an odd side, so rows of odd length).
TEST(VideoTest, PipeCarriesThePixelsOfTheFrameFiles) {
  const ScratchDirectory scratch;
  ProgramResult result;
  std::string raw;
  {
    // Raw() is read while the RawFfmpeg object is still in scope; the block closes before any
    // check runs.
    const RawFfmpeg ffmpeg(scratch);
    result = RunProgram(TenPasses({"--video", scratch.File("s.mp4"), "--frames", scratch.File("f"),
                                   "--frame-mode", "total", "--size", "501", "--scheme",
                                   "Log Blue to Red", "--output", scratch.File("p.png")}));
    raw = ffmpeg.Raw();
  }
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // 501 * 501 * 3 = 753003 bytes per frame, with rows of 1503 bytes.
  const std::size_t frameBytes = std::size_t{501} * 501 * 3;
  ASSERT_EQ(raw.size(), 10 * frameBytes);
  EXPECT_TRUE(raw == FramePixels(scratch, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  const DecodedPng final = DecodePng(ReadFile(scratch.File("p.png")));
  ASSERT_TRUE(final.ok);
  // The tenth frame, from byte 9 * 753003 on, must be the final picture's pixels.
  EXPECT_TRUE(raw.substr(9 * frameBytes) == std::string(final.pixels.begin(), final.pixels.end()));
}

struct LoopCase {
  std::string every;
  std::vector<int> order;  // the frame files the video shows, in order
};

class VideoLoopTest : public ::testing::TestWithParam<LoopCase> {};

// --loop sends frames 1 to n, then n - 1 down to 2: each the frame file's
// pixels exactly; with one or two frames there is no way back. The summary
// counts the frames made, and no temporary file stays.
TEST_P(VideoLoopTest, SendsTheFramesThereAndBack) {
  const ScratchDirectory scratch;
  ProgramResult result;
  std::string raw;
  {
    const RawFfmpeg ffmpeg(scratch);
    result = RunProgram(TenPasses({"--video", scratch.File("s.webm"), "--loop", "--frames",
                                   scratch.File("f"), "--frame-every", GetParam().every}));
    raw = ffmpeg.Raw();
  }
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Frames are made at passes 1, 1 + every, and so on up to 10: every 1 gives 10, 3 gives 4, 5
  // gives 2 and 10 gives 1.
  const std::size_t made = 9 / std::stoul(GetParam().every) + 1;
  EXPECT_NE(result.out.find(",\"frames\":" + std::to_string(made) + "}"), std::string::npos)
      << result.out;
  // Every frame sent, counting the way back, is one full 500 by 500 picture of three bytes per
  // pixel.
  ASSERT_EQ(raw.size(), GetParam().order.size() * 500 * 500 * 3);
  EXPECT_TRUE(raw == FramePixels(scratch, GetParam().order));
  // The listing must be exactly these four names, so any other file the program leaves behind
  // fails the test.
  EXPECT_EQ(scratch.Entries(), (std::vector<std::string>{"f", "ffmpeg", "raw", "s.webm"}));
}

// Ten frames go there and back in 18 steps, four in 6; two or one have no frames between the ends,
// so nothing is sent back.
INSTANTIATE_TEST_SUITE_P(
    Frames, VideoLoopTest,
    ::testing::Values(LoopCase{"1", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 9, 8, 7, 6, 5, 4, 3, 2}},
                      LoopCase{"3", {1, 2, 3, 4, 3, 2}}, LoopCase{"5", {1, 2}},
                      LoopCase{"10", {1}}),
    [](const auto& param) { return "every" + param.param.every; });

TEST(VideoTest, MissingFfmpegFailsBeforeTheSweepAndLeavesNoFile) {
  const ScratchDirectory scratch;
  // The old PATH is kept, as an empty string when it is unset, so it can be put back after the
  // run.
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", scratch.Path().c_str(), 1);  // a PATH without ffmpeg
  const ProgramResult result =
      RunProgram(TenPasses({"--video", scratch.File("s.mp4"), "--output", scratch.File("p.png")}));
  ::setenv("PATH", path.c_str(), 1);
  // Exit 1 with nothing on stdout means no summary was printed, and the empty directory shows that
  // neither the video nor p.png was begun.
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("cannot start ffmpeg"), std::string::npos) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(scratch.Entries().empty());
}

TEST(VideoTest, RefusedSettingsFailBeforeTheSweep) {
  // An ffmpeg that refuses everything, first on the PATH.
  const ScratchDirectory scratch;
  // The script writes the refusal to stderr and exits 1; owner_all makes it executable, and it is
  // put first on PATH.
  WriteFile(scratch.File("ffmpeg"), "#!/bin/sh\necho 'Unknown encoder' >&2\nexit 1\n");
  std::filesystem::permissions(scratch.File("ffmpeg"), std::filesystem::perms::owner_all);
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", (scratch.Path() + ":" + path).c_str(), 1);
  const ProgramResult result = RunProgram(TenPasses({"--video", scratch.File("s.webm")}));
  ::setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("ffmpeg refuses the settings: Unknown encoder"), std::string::npos)
      << result.err;
  // Only the test's own script remains; no s.webm was created.
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"ffmpeg"});
}

}  // namespace
}  // namespace chaosplane::cli::testing
