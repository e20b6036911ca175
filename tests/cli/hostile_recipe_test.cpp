// SPDX-License-Identifier: MIT
// Hostile files for --replay: each is refused with exit status 2 and one line
// naming the file and what is wrong, and nothing is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "case_name.h"
#include "files/png_writer.h"
#include "program_runner.h"
#include "scratch_directory.h"
#include "session/recipe_file.h"
#include "session/session_model.h"

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;

namespace {

std::string Recipe(const std::string& actions) {
  // Wraps the actions in the envelope that names the format and version 1.
  return R"({"format": "chaosplane-recipe", "version": 1, "actions": [)" + actions + "]}";
}

std::string PictureWithRecipe(const std::string& recipe) {
  // Puts the recipe text into a plain gray picture under the recipe keyword, so the same hostile
  // recipe also reaches the reader through a PNG.
  return files::EncodePng(ImageSurface(session::WindowGray),
                          {{std::string(session::RecipeKeyword), recipe, true, true}})
      .bytes;
}

// 100,000 opening brackets followed by as many closing ones nest far past the 10-level limit the
// error names.
const std::string kDeepAction = Recipe(std::string(100000, '[') + std::string(100000, ']'));
// A multiplier of 0 lies just below the allowed range of 1 to 1000.
const std::string kZeroMultiplier = Recipe(R"({"action": "color-multiplier", "value": 0})");

// Writes the hostile file at the path.
using FileMaker = std::function<void(const std::string& path)>;

FileMaker Content(const std::string& content) {
  return [content](const std::string& path) { WriteFile(path, content); };
}

// A file of the given size that holds no data on disk.
FileMaker Sparse(std::size_t size) {
  // The file is one byte past the limit, which checks the boundary, and the size must be refused
  // without the contents being read.
  return [size](const std::string& path) {
    WriteFile(path, "");
    std::filesystem::resize_file(path, size);
  };
}

struct HostileCase {
  std::string name;
  FileMaker make;     // writes "input"
  std::string error;  // the whole line on standard error
};

// Lets the test framework print a case by its name instead of dumping the bytes of the struct and
// its std::function.
void PrintTo(const HostileCase& hostile, std::ostream* out) { *out << hostile.name; }

class HostileReplayTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileReplayTest, ExitsWithTwoAndOneLineAndWritesNothing) {
  const ScratchDirectory directory;
  GetParam().make(directory.File("input"));
  // Three output targets are requested, so the check on the entries proves that none of them was
  // made.
  const ProgramResult result = RunProgram(
      {"--replay", "input", "--output", "out.png", "--grid", "out.npy", "--recipe", "out.json"},
      directory.Path());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "");
  // The message must be the whole of standard error, exactly one line.
  EXPECT_EQ(result.err, GetParam().error + "\n");
  // Only the hostile file may remain; any output written at all would add an entry.
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"input"});
}

// This prefix is shared by the cases whose content is refused. The size case puts the file name
// after "cannot read" instead.
const std::string kInput = "chaosplane-render: --replay 'input': ";

INSTANTIATE_TEST_SUITE_P(
    Files, HostileReplayTest,
    ::testing::Values(
        HostileCase{"DeeplyNestedAction", Content(kDeepAction),
                    kInput + "the recipe nests lists and objects more than 10 levels deep"},
        HostileCase{"DeeplyNestedActionInPicture", Content(PictureWithRecipe(kDeepAction)),
                    kInput + "the recipe nests lists and objects more than 10 levels deep"},
        HostileCase{"ColorMultiplierZero", Content(kZeroMultiplier),
                    kInput + "recipe action 1 (color-multiplier) \"value\" must be a whole number "
                             "from 1 to 1000, got 0"},
        HostileCase{"ColorMultiplierZeroInPicture", Content(PictureWithRecipe(kZeroMultiplier)),
                    kInput + "recipe action 1 (color-multiplier) \"value\" must be a whole number "
                             "from 1 to 1000, got 0"},
        HostileCase{"LargerThanTheLimit", Sparse(session::MaxRecipeFileBytes + 1),
                    "chaosplane-render: --replay: cannot read 'input': it is larger than " +
                        std::to_string(session::MaxRecipeFileBytes) + " bytes"}),
    chaosplane::testing::CaseName());

}  // namespace
}  // namespace chaosplane::cli::testing
