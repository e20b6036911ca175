// SPDX-License-Identifier: MIT
// Recipe files read from their path: a JSON recipe parsed as it is read gives
// what its whole content gives, a picture's recipe is found, and a file that
// cannot be read is told apart from a recipe that is wrong.
#include "session/recipe_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "files/png_writer.h"
#include "session_support.h"

namespace chaosplane::session::testing {
namespace {

class RecipeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "recipe-file-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }

  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = (directory_ / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::filesystem::path directory_;
};

struct ContentCase {
  std::string name;
  std::string content;
};

// Whatever the content, reading it from its path gives what parsing the
// whole of it gives, to the byte of every message.
TEST_F(RecipeFileTest, ReadsAsTheWholeContent) {
  const std::string recipe =
      R"({"format": "chaosplane-recipe", "version": 1, "actions": [{"action": "vertex", "x": 3, "y": 4}, {"action": "run"}]})";
  const std::vector<ContentCase> cases{
      {"Recipe", recipe},
      {"AfterBlanks", std::string(70000, ' ') + recipe},
      {"LongerThanAPiece", recipe.substr(0, recipe.size() - 2) + std::string(200000, ' ') + "]}"},
      {"BadJson", recipe.substr(0, 100)},
      {"Picture",
       files::EncodePng(ImageSurface(WindowGray), {RecipeChunk(*ParseRecipe(recipe).recipe)})
           .bytes},
  };
  for (const ContentCase& content : cases) {
    const RecipeFileRead read = ReadRecipeFile(Write(content.name, content.content));
    const ParsedRecipe whole = ParseRecipeFile(content.content);
    EXPECT_FALSE(read.fileFailed) << content.name;
    EXPECT_EQ(read.parsed.error, whole.error) << content.name;
    EXPECT_EQ(read.parsed.recipe, whole.recipe) << content.name;
    EXPECT_EQ(read.parsed.pictureSide, whole.pictureSide) << content.name;
    EXPECT_EQ(read.png, content.name == "Picture") << content.name;
  }
}

TEST_F(RecipeFileTest, RefusesWhatIsNoRecipeFile) {
  EXPECT_EQ(ReadRecipeFile(Write("empty", "")).parsed.error,
            "the file is empty: neither a PNG picture nor a JSON recipe");
  EXPECT_EQ(ReadRecipeFile(Write("blanks", std::string(70000, ' ') + "x")).parsed.error,
            "the file is neither a PNG picture nor a JSON recipe");
  const RecipeFileRead missing = ReadRecipeFile((directory_ / "missing").string());
  EXPECT_TRUE(missing.fileFailed);
  EXPECT_EQ(missing.parsed.error.rfind("cannot read '", 0), 0U) << missing.parsed.error;
  // A JSON file past the text limit is refused from its size, unread.
  const std::string large = Write("large.json", "{");
  std::filesystem::resize_file(large, MaxRecipeBytes + 1);
  const RecipeFileRead tooLarge = ReadRecipeFile(large);
  EXPECT_FALSE(tooLarge.fileFailed);
  EXPECT_EQ(tooLarge.parsed.error, "the recipe is larger than 256 MiB");
}

}  // namespace
}  // namespace chaosplane::session::testing
