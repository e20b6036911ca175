// SPDX-License-Identifier: MIT
// --replay and --recipe: a picture or recipe from either program is run again
// to the same pixels, grid and summary; a bad one is refused with one line
// and nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <functional>

#include "case_name.h"
#include "cli/run_summary.h"
#include "files/png_reader.h"
#include "files/png_writer.h"
#include "plane_outputs.h"
#include "program_runner.h"
#include "scratch_directory.h"
#include "session/recipe_file.h"
#include "session/session_model.h"
#include "test_png_decoder.h"

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;

namespace {

// The first render that every replay here must reproduce. It has four vertices, one given with '='
// and a negative coordinate, a sweep from 0.45 to 0.55 in steps of 0.02, two runs, a log scheme
// and a multiplier of 12.
const std::vector<std::string> kSweep{"--vertex",
                                      "10,490",
                                      "--vertex",
                                      "490,490",
                                      "--vertex=-20,250",
                                      "--vertex",
                                      "250,10",
                                      "--from",
                                      "0.45",
                                      "--to",
                                      "0.55",
                                      "--step",
                                      "0.02",
                                      "--runs",
                                      "2",
                                      "--scheme",
                                      "Log Red to Blue",
                                      "--color-multiplier",
                                      "12"};

// Takes the arguments by value, so appending to them leaves the caller's vector, often kSweep,
// unchanged.
std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// Renders once, writing a picture, a grid and a recipe. Then it replays from the picture and from
// the recipe in turn, each time writing fresh files beside the first ones.
TEST(ReplayTest, RenderedPictureAndItsRecipeReplayToTheSameFiles) {
  const ScratchDirectory directory;
  const ProgramResult first = RunProgram(
      With(kSweep, {"--output", "first.png", "--grid", "first.npy", "--recipe", "first.json"}),
      directory.Path());
  ASSERT_EQ(first.exitCode, 0) << first.err;
  for (const char* source : {"first.png", "first.json"}) {
    SCOPED_TRACE(source);
    const ProgramResult again = RunProgram({"--replay", source, "--output", "again.png", "--grid",
                                            "again.npy", "--recipe", "again.json"},
                                           directory.Path());
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // The summary on out must match the first render's exactly, and nothing may appear on err.
    EXPECT_EQ(again.out, first.out);
    EXPECT_EQ(again.err, "");
    // The same history gives the same file, text chunks and recipe included.
    EXPECT_EQ(ReadFile(directory.File("again.png")), ReadFile(directory.File("first.png")));
    EXPECT_EQ(ReadFile(directory.File("again.npy")), ReadFile(directory.File("first.npy")));
    EXPECT_EQ(ReadFile(directory.File("again.json")), ReadFile(directory.File("first.json")));
  }
}

// A replayed picture is drawn at its own side unless --size says otherwise; a
// recipe file carries no side and is drawn at 500.
TEST(ReplayTest, PictureReplaysAtItsOwnSideUnlessSizeIsGiven) {
  const ScratchDirectory directory;
  const ProgramResult first =
      RunProgram(With(kSweep, {"--size", "1000", "--output", "big.png", "--recipe", "big.json"}),
                 directory.Path());
  ASSERT_EQ(first.exitCode, 0) << first.err;
  struct Case {
    std::vector<std::string> arguments;
    std::uint32_t side;
  };
  // Replaying the 1000-pixel picture without --size gives 1000. An explicit --size, even 500,
  // overrides it. The JSON recipe replays at 500.
  const std::vector<Case> cases = {
      {{"--replay", "big.png", "--output", "again.png"}, 1000},
      {{"--replay", "big.png", "--size", "500", "--output", "again.png"}, 500},
      {{"--replay", "big.png", "--size", "2000", "--output", "again.png"}, 2000},
      {{"--replay", "big.json", "--output", "again.png"}, 500},
  };
  for (const Case& c : cases) {
    // The trace label shows the source and the option after it, --size or --output.
    SCOPED_TRACE(c.arguments[1] + " " + c.arguments[2]);
    const ProgramResult again = RunProgram(c.arguments, directory.Path());
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const std::string picture = ReadFile(directory.File("again.png"));
    const DecodedPng decoded = DecodePng(picture);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.width, c.side);
    EXPECT_EQ(decoded.height, c.side);
    // Only at the original side is the replayed picture required to equal the original byte for
    // byte.
    if (c.side == 1000) {
      EXPECT_EQ(picture, ReadFile(directory.File("big.png")));
    }
  }
}

// A window session with everything the options cannot say: a Reset, an
// undo, a scheme change and a redraw after the last Run, and dots after that.
session::SessionModel WindowSession() {
  // Builds the session the recipe is taken from. The Reset, the undo, the changes after the last
  // Run and the two dots placed at the end all have to come back on replay.
  session::SessionModel model;
  model.PlaceVertex(10, 490);
  model.PlaceVertex(490, 490);
  model.PlaceVertex(250, 10);
  model.Run();
  model.Reset();
  model.PlaceVertex(40, 40);
  model.PlaceVertex(460, 60);
  model.PlaceVertex(250, 480);
  model.PlaceVertex(300, 300);
  model.UndoVertex();
  model.SetTravelFrom(0.4);
  model.SetTravelStep(0.05);
  model.Run();
  model.ChooseScheme("Gray Neighbor Shadows");
  model.SetColorMultiplier(5);
  model.Redraw();
  model.PlaceVertex(100, 120);
  model.PlaceVertex(101, 120);
  return model;
}

// Decodes the file, requires exactly 500×500 RGB bytes and counts every pixel that differs from
// the expected surface. Bytes are row-major, three per pixel, so pixel (2, 1) starts at (1 × 500 +
// 2) × 3 = 1506. Counting all mismatches gives one assertion with the size of the difference.
void ExpectPicture(const std::string& file, const ImageSurface& expected) {
  const DecodedPng decoded = DecodePng(file);
  ASSERT_TRUE(decoded.ok);
  ASSERT_EQ(decoded.pixels.size(), std::size_t{500 * 500 * 3});
  std::size_t mismatches = 0;
  for (std::int32_t y = 0; y < 500; ++y) {
    for (std::int32_t x = 0; x < 500; ++x) {
      const auto at = (static_cast<std::size_t>(y) * 500 + static_cast<std::size_t>(x)) * 3;
      const TColor color =
          MakeColor(decoded.pixels[at], decoded.pixels[at + 1], decoded.pixels[at + 2]);
      mismatches += color != expected.Pixel(x, y) ? 1U : 0U;
    }
  }
  EXPECT_EQ(mismatches, 0U);
}

// The window's recipe is written both as a JSON file and inside a PNG text chunk. Both replays
// must print the session's own summary and draw its exact picture.
TEST(ReplayTest, WindowRecipeGivesTheWindowsPictureWithItsLastDots) {
  const session::SessionModel window = WindowSession();
  const ScratchDirectory directory;
  WriteFile(directory.File("window.json"), session::SerializeRecipe(window.History()));
  WriteFile(directory.File("window.png"),
            files::EncodePng(window.Picture(), {session::RecipeChunk(window.History())}).bytes);
  for (const char* source : {"window.json", "window.png"}) {
    SCOPED_TRACE(source);
    const ProgramResult result =
        RunProgram({"--replay", source, "--output", "out.png"}, directory.Path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, RunSummary(window.State(), window.Passes()) + "\n");
    ExpectPicture(ReadFile(directory.File("out.png")), window.Picture());
    // The dot placed after the last Run shows as black at (101, 120). The pixel comparison above
    // therefore covers the late dots.
    EXPECT_EQ(window.Picture().Pixel(101, 120), Black);
  }
}

// A plain gray window-sized picture. Only the recipe text chunk it carries matters to replay.
std::string PictureWithRecipe(const std::string& recipe) {
  return files::EncodePng(ImageSurface(session::WindowGray),
                          {{"chaosplane-recipe", recipe, true, true}})
      .bytes;
}

// Wraps action JSON in a version-1 recipe envelope. Recipe("") gives an empty action list.
std::string Recipe(const std::string& actions) {
  return R"({"format": "chaosplane-recipe", "version": 1, "actions": [)" + actions + "]}";
}

// A byte of the recipe chunk's compressed text flipped: its checksum fails.
std::string WithDamagedRecipeChunk() {
  std::string bytes = PictureWithRecipe(Recipe(R"({"action": "run"})"));
  const auto at = bytes.find("iTXt");
  // Flipping one bit with 0x20 changes the byte, so the chunk's stored CRC no longer matches. The
  // expected error names an iTXt CRC error.
  bytes[at + 30] = static_cast<char>(bytes[at + 30] ^ 0x20);
  return bytes;
}

std::string TooManyActions() {
  // One action plus MaxRecipeActions more, which is one over the limit. The expected error gives
  // that limit as 1000000.
  std::string actions = R"({"action":"redraw"})";
  for (std::size_t i = 0; i < session::MaxRecipeActions; ++i) {
    actions += R"(,{"action":"redraw"})";
  }
  return Recipe(actions);
}

// One bad replay input, the extra arguments it runs with and the exact error line it must produce.
struct BadReplayCase {
  std::string name;
  std::function<std::string()> file;   // written as "input" first; made when the case runs
  std::vector<std::string> arguments;  // besides --output, --grid and --recipe
  std::string error;                   // the whole line on standard error
};

// A case is shown by its name only, since its file is a function.
void PrintTo(const BadReplayCase& badCase, std::ostream* out) { *out << badCase.name; }

class BadReplayTest : public ::testing::TestWithParam<BadReplayCase> {};

// Every bad input must exit with 2, print nothing on out and give exactly its error line. The
// directory must still hold only "input". Output, grid and recipe targets are always asked for, so
// this proves none of them was created.
TEST_P(BadReplayTest, ExitsWithTwoAndOneLineAndWritesNothing) {
  const ScratchDirectory directory;
  WriteFile(directory.File("input"), GetParam().file());
  const ProgramResult result =
      RunProgram(With(GetParam().arguments,
                      {"--output", "out.png", "--grid", "out.csv", "--recipe", "out.json"}),
                 directory.Path());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, GetParam().error + "\n");
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"input"});
}

// Builds the full error line for an option that cannot be combined with --replay.
std::string Excluded(const std::string& option) {
  return "chaosplane-render: " + option + " excludes --replay (see --help)";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadReplayTest,
    ::testing::Values(
        BadReplayCase{"TruncatedPng",
                      [] {
                        // Keeps only the first 100 bytes, which cuts the PNG off mid-file.
                        return std::string(
                            PictureWithRecipe(Recipe(R"({"action": "run"})")).substr(0, 100));
                      },
                      {"--replay", "input"},
                      "chaosplane-render: --replay 'input': the PNG file ends early (it is "
                      "truncated)"},
        BadReplayCase{"PngWithoutRecipe",
                      [] {
                        return std::string(
                            files::EncodePng(ImageSurface(session::WindowGray), {}).bytes);
                      },
                      {"--replay", "input"},
                      "chaosplane-render: --replay 'input': the PNG file holds no recipe (no "
                      "\"chaosplane-recipe\" text chunk)"},
        BadReplayCase{"DamagedRecipeChunk",
                      [] { return std::string(WithDamagedRecipeChunk()); },
                      {"--replay", "input"},
                      "chaosplane-render: --replay 'input': the PNG file is damaged: iTXt: CRC "
                      "error"},
        BadReplayCase{"BadJson",
                      [] { return std::string("{\"format\": "); },
                      {"--replay", "input"},
                      "chaosplane-render: --replay 'input': the recipe is not JSON: parse error "
                      "at line 1, column 12: syntax error while parsing value - unexpected end of "
                      "input; expected '[', '{', or a literal"},
        BadReplayCase{"UnknownVersion",
                      [] {
                        // A well-formed recipe that names version 7. It must be refused by its
                        // version before its actions are looked at.
                        return std::string(
                            R"({"format": "chaosplane-recipe", "version": 7, "actions": []})");
                      },
                      {"--replay", "input"},
                      "chaosplane-render: --replay 'input': recipe version 7 is not supported; "
                      "this program reads version 1"},
        BadReplayCase{"OutOfRangeInPng",
                      [] {
                        // A step of 0.75 is above the 0.500 ceiling. The error counts actions from
                        // 1 and names the action's kind and field.
                        return std::string(
                            PictureWithRecipe(Recipe(R"({"action": "step", "value": 0.75})")));
                      },
                      {"--replay", "input"},
                      "chaosplane-render: --replay 'input': recipe action 1 (step) \"value\" must "
                      "be a number from 0.001 to 0.500, got 0.75"},
        BadReplayCase{
            "VertexOutOf32Bits",
            [] { return std::string(Recipe(R"({"action": "vertex", "x": 1, "y": 99999999999})")); },
            {"--replay", "input"},
            "chaosplane-render: --replay 'input': recipe action 1 (vertex) \"y\" must be "
            "a whole number from -2147483648 to 2147483647, got 99999999999"},
        BadReplayCase{"TooManyActions",
                      [] { return std::string(TooManyActions()); },
                      {"--replay", "input"},
                      "chaosplane-render: --replay 'input': the recipe has more than 1000000 "
                      "actions"},
        BadReplayCase{"MissingFile",
                      [] { return std::string(""); },
                      {"--replay", "missing.png"},
                      "chaosplane-render: --replay: cannot read 'missing.png': it cannot be "
                      "opened: No such file or directory"},
        BadReplayCase{"EmptyFile",
                      [] { return std::string(""); },
                      {"--replay", "input"},
                      "chaosplane-render: --replay 'input': the file is empty: neither a PNG "
                      "picture nor a JSON recipe"},
        BadReplayCase{"TextFile",
                      [] { return std::string("hello\n"); },
                      {"--replay", "input"},
                      "chaosplane-render: --replay 'input': the file is neither a PNG picture "
                      "nor a JSON recipe"},
        BadReplayCase{"RawByteShownEscaped",
                      [] { return std::string("{\"format\": \"\xb7\"}"); },
                      {"--replay", "input"},
                      "chaosplane-render: --replay 'input': the recipe is not JSON: parse error "
                      "at line 1, column 13: syntax error while parsing value - invalid string: "
                      "ill-formed UTF-8 byte; last read: '\"\\xb7'"},
        BadReplayCase{"Directory",
                      [] { return std::string(""); },
                      {"--replay", "."},
                      "chaosplane-render: --replay: cannot read '.': it is not a regular file"},
        BadReplayCase{"WithVertex",
                      [] { return std::string(Recipe("")); },
                      {"--replay", "input", "--vertex", "1,2"},
                      Excluded("--vertex")},
        BadReplayCase{"WithFrom",
                      [] { return std::string(Recipe("")); },
                      {"--from", "0.4", "--replay", "input"},
                      Excluded("--from")},
        BadReplayCase{"WithTo",
                      [] { return std::string(Recipe("")); },
                      {"--replay", "input", "--to", "0.4"},
                      Excluded("--to")},
        BadReplayCase{"WithStep",
                      [] { return std::string(Recipe("")); },
                      {"--replay", "input", "--step", "0.01"},
                      Excluded("--step")},
        BadReplayCase{"WithRuns",
                      [] { return std::string(Recipe("")); },
                      {"--replay", "input", "--runs", "2"},
                      Excluded("--runs")},
        BadReplayCase{"WithScheme",
                      [] { return std::string(Recipe("")); },
                      {"--replay", "input", "--scheme", "Faux Shadows"},
                      Excluded("--scheme")},
        BadReplayCase{"WithColorMultiplier",
                      [] { return std::string(Recipe("")); },
                      {"--replay", "input", "--color-multiplier", "3"},
                      Excluded("--color-multiplier")},
        BadReplayCase{"RecipeNotJsonName",
                      [] { return std::string(Recipe("")); },
                      {"--replay", "input", "--recipe", "r.txt"},
                      "chaosplane-render: --recipe: accepts a file name ending in .json, got "
                      "'r.txt' (see --help)"}),
    chaosplane::testing::CaseName());

// A named pipe nobody writes to would hold a blocking open for ever.
TEST(ReplayTest, NamedPipeIsRefusedAtOnce) {
  // A FIFO is created under a .png name. The program must refuse it as not a regular file instead
  // of opening it and waiting, and the directory must still hold only the pipe.
  const ScratchDirectory directory;
  ASSERT_EQ(::mkfifo(directory.File("p.png").c_str(), 0600), 0);
  const ProgramResult result =
      RunProgram({"--replay", "p.png", "--output", "out.png"}, directory.Path());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err,
            "chaosplane-render: --replay: cannot read 'p.png': it is not a regular "
            "file\n");
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"p.png"});
}

// The recipe target's directory does not exist, so writing it fails with exit 1 rather than the 2
// for bad input. The directory stays empty, so out.png was not written either.
TEST(RecipeOptionTest, UnwritableRecipeLeavesEveryTargetUntouched) {
  const ScratchDirectory directory;
  const ProgramResult result =
      RunProgram({"--output", "out.png", "--recipe", "missing/r.json"}, directory.Path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("cannot write 'missing/r.json'"), std::string::npos) << result.err;
  EXPECT_TRUE(directory.Entries().empty());
}

// The recipe written beside a render must parse with the session's own recipe reader. It must hold
// 4 + 4 + 1 + 2 = 11 actions in total.
TEST(RecipeOptionTest, RecipeOfARunReplaysInTheSession) {
  const ScratchDirectory directory;
  const ProgramResult result =
      RunProgram(With(kSweep, {"--output", "p.png", "--recipe", "r.json"}), directory.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  session::SessionModel opened;
  const session::ParsedRecipe parsed = session::ParseRecipeFile(ReadFile(directory.File("r.json")));
  ASSERT_TRUE(parsed.recipe) << parsed.error;
  EXPECT_EQ(parsed.recipe->actions.size(), 4U + 4U + 1U + 2U);
  const files::PngReadResult png = files::ReadPng(ReadFile(directory.File("p.png")));
  ASSERT_TRUE(png.picture);
  // The PNG's recipe text chunk must equal the JSON file byte for byte.
  EXPECT_EQ(files::FindPngText(png.picture->texts, session::RecipeKeyword),
            ReadFile(directory.File("r.json")));
}

}  // namespace
}  // namespace chaosplane::cli::testing
