// SPDX-License-Identifier: MIT
// The renderer's pictures in the palette look, held pixel for pixel to the
// model of the look's arithmetic (look_model.h), and its grid to the model's
// counts; a replay of such a picture or its recipe writes the same bytes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <utility>

#include "case_name.h"
#include "look_model.h"
#include "program_runner.h"
#include "render/palette.h"
#include "scratch_directory.h"
#include "test_png_decoder.h"

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;

namespace {

// Five colours of a palette file, spread as the model spreads them.
const std::vector<ModelColor> kFileColors{
    {0, 0, 0}, {200, 30, 10}, {255, 200, 0}, {20, 120, 255}, {255, 255, 255}};
// The palette file the FilePalette cases name, written into each case's scratch directory before
// the run. For the renderer's picture to match the model, its text must give exactly the five
// colours of kFileColors in order, even though two lines carry a trailing word or a '#' remark.
constexpr const char* kMapFile = "five.map";
constexpr const char* kMapText =
    "0 0 0\n200 30 10 red\n255 200 0\n20 120 255 # blue\n255 255 255\n";

// Copies the built-in palette's bytes straight into the model's 256 RGB entries (sizeof(entries)
// is 768 bytes). This relies on the palette's data being at least that many packed bytes in the
// same layout. Calling .value() makes an unknown name fail here, not later.
ModelPalette BuiltIn(const char* name) {
  const Palette palette = BuiltInPalette(name).value();
  ModelPalette entries{};
  std::memcpy(entries.data(), palette.data(), sizeof(entries));
  return entries;
}

// The triangle the cases walk, 2 Runs of one pass each unless a case says otherwise.
LookModelRun Triangle() {
  // The model's side of the walk that kTriangle gives on the command line. The two must be changed
  // together, or every case compares different walks.
  LookModelRun run;
  run.vertices = {{10, 490}, {490, 490}, {250, 10}};
  run.runs = 2;
  return run;
}
const std::vector<std::string> kTriangle{"--vertex", "10,490", "--vertex", "490,490",
                                         "--vertex", "250,10", "--runs",   "2"};

// One look laid over a walk. arguments and model must describe the same settings. arguments[1] is
// read back as the palette's name in the PNG text, so every case starts with "--palette" and its
// value.
struct LookCase {
  std::string name;
  std::vector<std::string> arguments;  // after the triangle's
  std::function<void(LookModelRun&)> model;
};

// Lets gtest print a failing parameter by its name and not as raw bytes.
void PrintTo(const LookCase& look, std::ostream* out) { *out << look.name; }

// Each case sets one mix of colouring, tone, supersampling, depth, view and choice rule. The
// picture and the grid are then both checked against the model.
const std::vector<LookCase> kCases{
    {"DensityEqHist",
     {"--palette", "viridis"},
     [](LookModelRun& run) { run.palette = BuiltIn("viridis"); }},
    {"DensityLinearGamma",
     {"--palette", "magma", "--tone", "linear", "--gamma", "2.2", "--brightness", "3"},
     [](LookModelRun& run) {
       run.palette = BuiltIn("magma");
       run.tone = "linear";
       run.gamma = 2.2;
       run.brightness = 3;
     }},
    {"DensityLogSupersample2",
     {"--palette", "inferno", "--tone", "log", "--supersample", "2", "--background", "203040"},
     [](LookModelRun& run) {
       run.palette = BuiltIn("inferno");
       run.tone = "log";
       run.supersample = 2;
       // "203040" read as hex RRGGBB gives 0x20, 0x30, 0x40.
       run.background = {0x20, 0x30, 0x40};
     }},
    {"DensitySupersample3Depth16",
     {"--palette", "turbo", "--supersample", "3", "--depth", "16"},
     [](LookModelRun& run) {
       run.palette = BuiltIn("turbo");
       run.supersample = 3;
       run.depth = 16;
     }},
    {"VertexEqHist",
     {"--palette", "plasma", "--color-by", "vertex"},
     [](LookModelRun& run) {
       run.palette = BuiltIn("plasma");
       run.byVertex = true;
     }},
    {"VertexLogEverySetting",
     {"--palette",         "twilight", "--color-by", "vertex", "--vertex-colors", "0.9,0.1",
      "--color-speed",     "0.3",      "--tone",     "log",    "--gamma",         "2.5",
      "--gamma-threshold", "0.2",      "--vibrancy", "0.6",    "--background",    "ffeedd",
      "--brightness",      "1.5"},
     [](LookModelRun& run) {
       run.palette = BuiltIn("twilight");
       run.byVertex = true;
       // Two positions for three vertices, so the case exercises a shorter list than the vertices
       // placed.
       run.positions = {0.9, 0.1};
       run.speed = 0.3;
       run.tone = "log";
       run.gamma = 2.5;
       run.threshold = 0.2;
       run.vibrancy = 0.6;
       run.background = {0xff, 0xee, 0xdd};
       run.brightness = 1.5;
     }},
    {"VertexLinearSupersample2Depth16",
     {"--palette", "hsv", "--color-by", "vertex", "--tone", "linear", "--supersample", "2",
      "--depth", "16", "--gamma", "3", "--gamma-threshold", "0"},
     [](LookModelRun& run) {
       run.palette = BuiltIn("hsv");
       run.byVertex = true;
       run.tone = "linear";
       run.supersample = 2;
       run.depth = 16;
       run.gamma = 3;
       // A zero gamma threshold, paired with gamma 3, at the lower end of the accepted 0..1 range.
       run.threshold = 0;
     }},
    {"VertexSupersample3",
     {"--palette", "cividis", "--color-by", "vertex", "--supersample", "3"},
     [](LookModelRun& run) {
       run.palette = BuiltIn("cividis");
       run.byVertex = true;
       run.supersample = 3;
     }},
    {"FilePaletteDensity",
     {"--palette", kMapFile, "--tone", "log"},
     [](LookModelRun& run) {
       // The same five colours that kMapText spells out, spread over 256 entries as the model
       // spreads a file's colours.
       run.palette = ModelSpread(kFileColors);
       run.tone = "log";
     }},
    {"FilePaletteVertex",
     {"--palette", kMapFile, "--color-by", "vertex", "--color-speed", "0.8"},
     [](LookModelRun& run) {
       run.palette = ModelSpread(kFileColors);
       run.byVertex = true;
       run.speed = 0.8;
     }},
    {"ViewAtSize600",
     {"--palette", "gray", "--color-by", "vertex", "--view", "100,250,200", "--size", "600",
      "--supersample", "2"},
     [](LookModelRun& run) {
       run.palette = BuiltIn("gray");
       run.byVertex = true;
       // A 200-unit square view at (100, 250), painted at 600 pixels a side with 2x supersampling.
       run.viewX = 100;
       run.viewY = 250;
       run.viewSide = 200;
       run.side = 600;
       run.supersample = 2;
     }},
    {"RuleWithWeights",
     {"--palette", "viridis", "--color-by", "vertex", "--forbid", "1", "--after-repeat",
      "--weights", "1,4,2", "--tone", "linear"},
     [](LookModelRun& run) {
       run.palette = BuiltIn("viridis");
       run.byVertex = true;
       // Vertex 1 is forbidden after a repeat, and the weights 1:4:2 bias the choice among the
       // three vertices.
       run.forbid = {1};
       run.afterRepeat = true;
       run.weights = {1, 4, 2};
       run.tone = "linear";
     }},
};

class LookPictureTest : public ::testing::TestWithParam<LookCase> {};

// The grid file's counts (NumPy, int32 in image order: row y, column x).
std::vector<std::int32_t> NpyCounts(const std::string& bytes) {
  // Skips the NumPy header up to its first newline and takes the rest as int32 counts. The memcpy
  // assumes the file's byte order is the host's, and any trailing bytes short of four are dropped.
  const std::size_t start = bytes.find('\n') + 1;
  std::vector<std::int32_t> counts((bytes.size() - start) / 4);
  std::memcpy(counts.data(), bytes.data() + start, counts.size() * 4);
  return counts;
}

// The decoded PNG's samples: bytes at depth 8, high byte first at 16.
std::vector<std::uint16_t> Samples(const DecodedPng& png) {
  std::vector<std::uint16_t> samples;
  if (png.bitDepth == 8) {
    samples.assign(png.pixels.begin(), png.pixels.end());
  } else {
    // i + 1 < size stops before a lone trailing byte, so an odd length cannot read past the end.
    for (std::size_t i = 0; i + 1 < png.pixels.size(); i += 2) {
      samples.push_back(static_cast<std::uint16_t>(png.pixels[i] << 8 | png.pixels[i + 1]));
    }
  }
  return samples;
}

// The renderer's picture and grid of the walk the arguments give, beside the
// look's, against the model of that walk (start) in the look.
void ExpectPictureAndGridOfTheModel(const std::vector<std::string>& walk, const LookCase& look,
                                    LookModelRun run) {
  // A fresh directory for each call. The map file is written even for cases that name a built-in
  // palette.
  const ScratchDirectory directory;
  WriteFile(directory.File(kMapFile), kMapText);
  std::vector<std::string> arguments = walk;
  arguments.insert(arguments.end(), look.arguments.begin(), look.arguments.end());
  // Both outputs are relative to the directory the program runs in, which is the scratch
  // directory.
  arguments.insert(arguments.end(), {"--output", "look.png", "--grid", "look.npy"});
  const ProgramResult result = RunProgram(arguments, directory.Path());
  // Stops here on a failed run, so the checks below never read files that were not written.
  ASSERT_EQ(result.exitCode, 0) << result.err;

  // run is a by-value copy, so applying the look here leaves the caller's walk untouched.
  look.model(run);
  const ModelGrid grid = ModelWalk(run);
  const DecodedPng png = DecodePng(ReadFile(directory.File("look.png")));
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, static_cast<std::uint32_t>(run.side));
  EXPECT_EQ(png.bitDepth, run.depth);
  const std::vector<std::uint16_t> expected = ModelPaint(run, grid);
  const std::vector<std::uint16_t> samples = Samples(png);
  ASSERT_EQ(samples.size(), expected.size());
  std::size_t differing = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // The post-increment tests the old count, so first records only the index of the earliest
    // mismatch while differing counts them all.
    if (samples[i] != expected[i] && differing++ == 0) {
      first = i;
    }
  }
  EXPECT_EQ(differing, 0U) << "first at sample " << first << ": " << samples[first]
                           << " instead of " << expected[first];
  // The grid is the fine one, (K N)^2 counts; the model's are x-major.
  const std::vector<std::int32_t> counts = NpyCounts(ReadFile(directory.File("look.npy")));
  // The model's fine side is the supersample times the picture side, e.g. 2 x 500 = 1000, so
  // 1,000,000 counts.
  const auto side = static_cast<std::size_t>(grid.side);
  ASSERT_EQ(counts.size(), side * side);
  std::size_t countsDiffering = 0;
  for (std::size_t y = 0; y < side; ++y) {
    for (std::size_t x = 0; x < side; ++x) {
      // The file is row-major (index y * side + x) and the model is x-major (index x * side + y),
      // so the same cell is looked up transposed.
      countsDiffering += counts[y * side + x] != grid.counts[x * side + y] ? 1U : 0U;
    }
  }
  EXPECT_EQ(countsDiffering, 0U);
  // look.arguments[1] is the value after --palette, such as "viridis" or "five.map", and must be
  // what the PNG records.
  EXPECT_EQ(png.texts.at("palette"), look.arguments[1]);
  EXPECT_EQ(png.texts.at("tone"), run.tone);
}

TEST_P(LookPictureTest, PictureAndGridAreTheModels) {
  ExpectPictureAndGridOfTheModel(kTriangle, GetParam(), Triangle());
}

INSTANTIATE_TEST_SUITE_P(Cases, LookPictureTest, ::testing::ValuesIn(kCases), CaseName{});

// Colour by vertex under maps colours by map: each map's palette position
// takes a vertex's. Maps through a window, 1.00 unless a case says otherwise,
// Runs enough that several threads split them.
LookModelRun MapsRun(std::vector<std::array<double, 6>> maps, const std::array<double, 3>& window,
                     std::int32_t runs) {
  // from and to are both 1.0, so the maps run at a single value unless a case changes them.
  LookModelRun run;
  run.maps = std::move(maps);
  run.windowX0 = window[0];
  run.windowY0 = window[1];
  run.windowSide = window[2];
  run.from = 1.0;
  run.to = 1.0;
  run.runs = runs;
  return run;
}

// The weights sum to 1,000,000, giving the four maps 1%, 85%, 7% and 7%. The model lists the maps
// explicitly, so they must equal what --ifs-preset fern places.
LookModelRun Fern() {
  LookModelRun run = MapsRun({{0, 0, 0, .16, 0, 0},
                              {.85, .04, -.04, .85, 0, 1.6},
                              {.2, -.26, .23, .22, 0, 1.6},
                              {-.15, .28, .26, .24, 0, .44}},
                             {-3.0, -0.25, 11.0}, 24);
  run.weights = {10000, 850000, 70000, 70000};
  return run;
}
// Must agree with Fern(): the same window (-3, -0.25, side 11) and 24 runs.
const std::vector<std::string> kFern{"--ifs-preset", "fern",   "--window",
                                     "-3,-0.25,11",  "--runs", "24"};

// Heighway's dragon as two maps of weight 1, swept from 0.90.
LookModelRun Dragon() {
  LookModelRun run =
      MapsRun({{.5, -.5, .5, .5, 0, 0}, {-.5, -.5, .5, -.5, 1, 0}}, {-0.5, -0.5, 2.0}, 8);
  // The sweep goes from 0.9 up to the MapsRun value of 1.0 in steps of 0.05.
  run.from = 0.9;
  run.step = 0.05;
  return run;
}
// Must agree with Dragon(): the same two maps, window, sweep and 8 runs.
const std::vector<std::string> kDragon{"--map",    "0.5,-0.5,0.5,0.5,0,0",
                                       "--map",    "-0.5,-0.5,0.5,-0.5,1,0",
                                       "--window", "-0.5,-0.5,2",
                                       "--from",   "0.9",
                                       "--step",   "0.05",
                                       "--runs",   "8"};

// fern picks between the two walks. The same flag chooses both the command line and the model in
// the test below.
struct MapLookCase {
  LookCase look;
  bool fern;  // else the dragon
};

void PrintTo(const MapLookCase& c, std::ostream* out) { *out << c.look.name; }

const std::vector<MapLookCase> kMapCases{
    {{"FernByMap",
      {"--palette", "viridis", "--color-by", "vertex"},
      [](LookModelRun& run) {
        run.palette = BuiltIn("viridis");
        run.byVertex = true;
      }},
     true},
    {{"FernByMapPositionsSupersample2",
      {"--palette", "magma", "--color-by", "vertex", "--vertex-colors", "0.9,0.1,0.5",
       "--color-speed", "0.3", "--supersample", "2", "--tone", "log"},
      [](LookModelRun& run) {
        run.palette = BuiltIn("magma");
        run.byVertex = true;
        run.positions = {0.9, 0.1, 0.5};
        run.speed = 0.3;
        run.supersample = 2;
        run.tone = "log";
      }},
     true},
    {{"DragonByMap",
      {"--palette", "turbo", "--color-by", "vertex", "--forbid", "0", "--after-repeat", "--tone",
       "linear"},
      [](LookModelRun& run) {
        run.palette = BuiltIn("turbo");
        run.byVertex = true;
        // Map 0 is forbidden after a repeat, so the dragon exercises the choice rule under maps.
        run.forbid = {0};
        run.afterRepeat = true;
        run.tone = "linear";
      }},
     false},
    {{"DragonByMapSupersample2",
      {"--palette", "plasma", "--color-by", "vertex", "--vertex-colors", "1,0", "--supersample",
       "2", "--weights", "1,3"},
      [](LookModelRun& run) {
        run.palette = BuiltIn("plasma");
        run.byVertex = true;
        // Two positions for two maps: map 0 takes palette position 1 and map 1 takes position 0.
        run.positions = {1.0, 0.0};
        run.supersample = 2;
        run.weights = {1, 3};
      }},
     false},
};

class MapLookPictureTest : public ::testing::TestWithParam<MapLookCase> {};

TEST_P(MapLookPictureTest, PictureAndGridAreTheModelsOnEveryThreadCount) {
  const MapLookCase& c = GetParam();
  // The model does not know about threads, so the same expected picture and grid must come out on
  // 1 thread and on 3.
  for (const char* threads : {"1", "3"}) {
    SCOPED_TRACE(std::string("--threads ") + threads);
    // A copy, so inserting --threads leaves kFern and kDragon unchanged for the next pass.
    std::vector<std::string> walk = c.fern ? kFern : kDragon;
    walk.insert(walk.end(), {"--threads", threads});
    ExpectPictureAndGridOfTheModel(walk, c.look, c.fern ? Fern() : Dragon());
  }
}

// Names each instance by its look's name.
std::string MapCaseName(const ::testing::TestParamInfo<MapLookCase>& tested) {
  return tested.param.look.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, MapLookPictureTest, ::testing::ValuesIn(kMapCases), MapCaseName);

}  // namespace
}  // namespace chaosplane::cli::testing
