// SPDX-License-Identifier: MIT
// Every refusal of the palette look's options: one line, exit 2 and nothing
// written; a run whose grids do not fit: exit 1 with the bytes it needs.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "case_name.h"
#include "program_runner.h"
#include "scratch_directory.h"

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;

namespace {

struct RefusalCase {
  std::string name;
  std::vector<std::string> arguments;
  // Only a prefix; the test checks that stderr starts with the program's name followed by this
  // text.
  std::string error;  // the start of the message after "chaosplane-render: "
};

void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.name; }

const std::vector<std::string> kTriangle{"--vertex", "10,490",   "--vertex",
                                         "490,490",  "--vertex", "250,10"};

// The triangle's three vertices followed by the case's own options.
std::vector<std::string> Triangle(std::vector<std::string> more) {
  std::vector<std::string> arguments = kTriangle;
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// Each option without --palette.
std::vector<RefusalCase> WithoutPalette() {
  const std::vector<std::pair<std::string, std::string>> options{{"--color-by", "vertex"},
                                                                 {"--vertex-colors", "0.5"},
                                                                 {"--color-speed", "0.2"},
                                                                 {"--tone", "log"},
                                                                 {"--brightness", "2"},
                                                                 {"--gamma", "2"},
                                                                 {"--gamma-threshold", "0.5"},
                                                                 {"--vibrancy", "0.5"},
                                                                 {"--background", "ffffff"},
                                                                 {"--supersample", "2"},
                                                                 {"--depth", "16"}};
  std::vector<RefusalCase> cases;
  for (const auto& [option, value] : options) {
    std::string name = "WithoutPalette";
    for (const char c : option.substr(2)) {
      name += c == '-' ? '_' : c;
    }
    // Every option given without --palette must be refused with the same wording.
    cases.push_back(
        {name, Triangle({option, value}), option + ": means something only beside --palette"});
  }
  return cases;
}

std::vector<RefusalCase> Refusals() {
  // The file names used here (missing.gpl, folder, fifo.map, empty.map, bad.gpl, many.map,
  // scheme.json, maps.json) refer to what WriteInputs creates, or, for missing.gpl, does not
  // create.
  std::vector<RefusalCase> cases{
      {"UnknownPalette", Triangle({"--palette", "nosuch"}), "--palette: cannot read"},
      {"PaletteWithScheme", Triangle({"--palette", "viridis", "--scheme", "Black to White"}),
       "--palette: cannot be combined with --scheme"},
      {"PaletteWithMultiplier", Triangle({"--palette", "viridis", "--color-multiplier", "3"}),
       "--palette: cannot be combined with --color-multiplier"},
      {"ColorByUnknown", Triangle({"--palette", "viridis", "--color-by", "hue"}),
       "--color-by: accepts density or vertex, got 'hue'"},
      // Under maps, each map takes a position as a vertex does.
      {"PositionsBeyondMaps",
       {"--ifs-preset", "fern", "--palette", "viridis", "--color-by", "vertex", "--vertex-colors",
        "0.1,0.2,0.3,0.4,0.5"},
       "--vertex-colors: gives 5 positions, more than the 4 maps placed"},
      {"PositionsEmpty", Triangle({"--palette", "viridis", "--vertex-colors", ""}),
       "--vertex-colors: accepts a comma-separated list of 1 to 100 numbers from 0 to 1"},
      {"PositionAboveOne", Triangle({"--palette", "viridis", "--vertex-colors", "0.5,1.5"}),
       "--vertex-colors: accepts"},
      {"PositionNotANumber", Triangle({"--palette", "viridis", "--vertex-colors", "0.5,x"}),
       "--vertex-colors: accepts"},
      {"PositionsBeyondVertices",
       Triangle({"--palette", "viridis", "--vertex-colors", "0.1,0.2,0.3,0.4"}),
       "--vertex-colors: gives 4 positions, more than the 3 vertices placed"},
      {"SpeedAboveOne", Triangle({"--palette", "viridis", "--color-speed", "1.01"}),
       "--color-speed: accepts a number from 0 to 1, got '1.01'"},
      {"SpeedNegative", Triangle({"--palette", "viridis", "--color-speed=-0.1"}),
       "--color-speed: accepts a number from 0 to 1"},
      {"ToneUnknown", Triangle({"--palette", "viridis", "--tone", "sqrt"}),
       "--tone: accepts linear, log or eq-hist, got 'sqrt'"},
      {"BrightnessZero", Triangle({"--palette", "viridis", "--brightness", "0"}),
       "--brightness: accepts a number above 0 and at most 100, got '0'"},
      {"BrightnessAbove100", Triangle({"--palette", "viridis", "--brightness", "100.5"}),
       "--brightness: accepts a number above 0 and at most 100"},
      {"GammaBelow", Triangle({"--palette", "viridis", "--gamma", "0.09"}),
       "--gamma: accepts a number from 0.1 to 10, got '0.09'"},
      {"GammaAbove", Triangle({"--palette", "viridis", "--gamma", "10.5"}), "--gamma: accepts"},
      {"ThresholdAbove", Triangle({"--palette", "viridis", "--gamma-threshold", "1.5"}),
       "--gamma-threshold: accepts a number from 0 to 1"},
      {"VibrancyAbove", Triangle({"--palette", "viridis", "--vibrancy", "2"}),
       "--vibrancy: accepts a number from 0 to 1"},
      {"BackgroundShort", Triangle({"--palette", "viridis", "--background", "12345"}),
       "--background: accepts six hex digits RRGGBB, got '12345'"},
      {"BackgroundNotHex", Triangle({"--palette", "viridis", "--background", "GG0000"}),
       "--background: accepts six hex digits"},
      {"SupersampleZero", Triangle({"--palette", "viridis", "--supersample", "0"}),
       "--supersample: accepts a whole number from 1 to 4, got '0'"},
      {"SupersampleFive", Triangle({"--palette", "viridis", "--supersample", "5"}),
       "--supersample: accepts a whole number from 1 to 4"},
      {"SupersampleFraction", Triangle({"--palette", "viridis", "--supersample", "1.5"}),
       "--supersample: accepts a whole number from 1 to 4"},
      {"DepthTwelve", Triangle({"--palette", "viridis", "--depth", "12"}),
       "--depth: accepts 8 or 16, got '12'"},
      {"PaletteFileMissing", Triangle({"--palette", "missing.gpl"}), "--palette: "},
      {"PaletteFileDirectory", Triangle({"--palette", "folder"}), "--palette: "},
      {"PaletteFileFifo", Triangle({"--palette", "fifo.map"}), "--palette: "},
      {"PaletteFileEmpty", Triangle({"--palette", "empty.map"}), "--palette: "},
      {"PaletteFileBadNumber", Triangle({"--palette", "bad.gpl"}), "--palette: "},
      {"PaletteFileTooManyColours", Triangle({"--palette", "many.map"}), "--palette: "},
      {"ReplayOfSchemeWithoutPalette",
       {"--replay", "scheme.json", "--tone", "log"},
       "--replay: the recipe paints with a scheme"},
      {"ReplayWithTooManyPositions",
       {"--replay", "scheme.json", "--palette", "viridis", "--vertex-colors", "0.1,0.2"},
       "--vertex-colors: gives 2 positions, more than the 1 vertices placed"},
      {"ReplayOfMapsWithTooManyPositions",
       {"--replay", "maps.json", "--palette", "viridis", "--color-by", "vertex", "--vertex-colors",
        "0.1,0.2,0.3"},
       "--vertex-colors: gives 3 positions, more than the 2 maps placed"},
  };
  // The generated without-palette cases are appended after the hand-written ones.
  for (RefusalCase& refusal : WithoutPalette()) {
    cases.push_back(std::move(refusal));
  }
  return cases;
}

// The inputs the refusals read, in a directory of their own.
void WriteInputs(const std::string& directory) {
  ::mkdir((directory + "/folder").c_str(), 0755);
  ::mkfifo((directory + "/fifo.map").c_str(), 0644);
  // Holds only a comment line, so the file gives no colours at all.
  WriteFile(directory + "/empty.map", "# no colours\n");
  WriteFile(directory + "/bad.gpl", "GIMP Palette\nName: x\n0 0 0\n12 300 4\n");
  std::string many;
  // i runs from 0 to 65536 inclusive, so the file holds 65,537 colour lines.
  for (int i = 0; i <= 65536; ++i) {
    many += "1 2 3\n";
  }
  WriteFile(directory + "/many.map", many);
  // A recipe with one vertex and a run and no palette. It serves both the scheme replay refusal
  // and the case where two positions exceed its one vertex.
  WriteFile(directory + "/scheme.json",
            R"({"format": "chaosplane-recipe", "version": 1, "actions": [)"
            R"({"action": "vertex", "x": 10, "y": 10}, {"action": "run"}]})");
  // A recipe placing two maps, so three positions are more than the maps placed.
  WriteFile(
      directory + "/maps.json",
      R"({"format": "chaosplane-recipe", "version": 1, "actions": [)"
      R"({"action": "maps", "maps": [[0.5, -0.5, 0.5, 0.5, 0, 0], [-0.5, -0.5, 0.5, -0.5, 1, 0]],)"
      R"( "weights": [1, 1]}, {"action": "run"}]})");
}

class LookRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LookRefusalTest, RefusesWithOneLineAndWritesNothing) {
  const RefusalCase& refusal = GetParam();
  const ScratchDirectory directory;
  WriteInputs(directory.Path());
  // Taken after the inputs are written, so the comparison at the end catches any file the refused
  // run creates.
  const std::vector<std::string> before = directory.Entries();
  std::vector<std::string> arguments = refusal.arguments;
  // Asks for every kind of output, so a refusal that still wrote anything would show in the
  // directory listing.
  arguments.insert(arguments.end(), {"--output", "out.png", "--grid", "out.npy", "--recipe",
                                     "out.json", "--frames", "frames"});
  const ProgramResult result = RunProgram(arguments, directory.Path());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  // Exactly one newline: the refusal is a single line.
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
  // rfind with position 0 matches only at the start, so this is a starts-with check.
  EXPECT_EQ(result.err.rfind("chaosplane-render: " + refusal.error, 0), 0U) << result.err;
  EXPECT_EQ(directory.Entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Options, LookRefusalTest, ::testing::ValuesIn(Refusals()), CaseName{});

// The named palette file's faults say which file and, in it, which line.
TEST(LookRefusalMessageTest, PaletteFileFaultNamesTheFileAndTheLine) {
  const ScratchDirectory directory;
  WriteInputs(directory.Path());
  const ProgramResult result =
      RunProgram(Triangle({"--palette", "bad.gpl", "--output", "out.png"}), directory.Path());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("bad.gpl"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("line 4"), std::string::npos) << result.err;
}

#if defined(__SANITIZE_ADDRESS__)
// Detects AddressSanitizer through both the GCC macro and the clang feature test.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Under a 2 GiB address space, a 32768 x 32768 fine grid (4 GiB of counts)
// cannot be had: the run is refused before it starts, with the bytes it needs.
TEST(LookMemoryTest, GridsThatDoNotFitAreRefusedWithTheBytesTheyNeed) {
  // Under the sanitizer the 2 GiB limit would fail for reasons other than the grid, so the test is
  // skipped.
  if (kSanitized) {
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
  }
  const ScratchDirectory directory;
  const std::string err = directory.File("err.txt");
  // The limit is set only in the child, so the test process keeps its own address space.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // 2 << 30 is 2 GiB, used as both the soft and hard limit.
    const rlimit limit{std::size_t{2} << 30, std::size_t{2} << 30};
    ::setrlimit(RLIMIT_AS, &limit);
    // The child runs in the scratch directory so any out.png lands there, and stderr goes to
    // err.txt. Exit codes 99 and 98 set child setup failures apart from the program's own exit.
    if (::chdir(directory.Path().c_str()) != 0 || !std::freopen(err.c_str(), "w", stderr)) {
      ::_exit(99);
    }
    ::execl(CHAOSPLANE_RENDER_PROGRAM, CHAOSPLANE_RENDER_PROGRAM, "--vertex", "10,10", "--palette",
            "viridis", "--supersample", "4", "--size", "8192", "--output", "out.png",
            static_cast<char*>(nullptr));
    ::_exit(98);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A signal, such as a kill on allocation, would fail here rather than be read as an exit code.
  ASSERT_TRUE(WIFEXITED(status));
  // Exit 1 here, not the 2 of an option refusal.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string message = ReadFile(err);
  // 8192 pixels x supersample 4 gives a 32768 side, and 32768^2 cells at 4 bytes each make 4096 MB
  // of the 4480 MB quoted.
  EXPECT_EQ(message,
            "chaosplane-render: out of memory: the 32768 x 32768 grid and the picture need "
            "4480 MB (4 bytes a cell)\n");
  // Only err.txt exists afterwards, so the refused run wrote no picture.
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"err.txt"});
}

}  // namespace
}  // namespace chaosplane::cli::testing
