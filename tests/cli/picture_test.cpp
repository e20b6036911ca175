// SPDX-License-Identifier: MIT
// The picture file: what it holds, how it decodes, and that the program
// paints exactly what the engine and renderer paint for the same settings.
#include <gtest/gtest.h>

#include <memory>

#include "chaosplane_version.h"
#include "cli/option_values.h"
#include "cli/render_job.h"
#include "core/iteration_sweep.h"
#include "files/png_writer.h"
#include "program_runner.h"
#include "render/scheme_renderer.h"
#include "scratch_directory.h"
#include "session/number_text.h"
#include "test_png_decoder.h"

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;

namespace {

using session::FormatShortest;

// The side of the plane and of the picture, in pixels.
constexpr std::size_t kSide = 500;

// Each pixel of the decoded rows against the surface's colour.
void ExpectSamePixels(const DecodedPng& decoded, const ImageSurface& surface) {
  // Size checks are fatal, so the indexing below never reads past the decoded pixels.
  ASSERT_TRUE(decoded.ok);
  ASSERT_EQ(decoded.width, kSide);
  ASSERT_EQ(decoded.height, kSide);
  EXPECT_EQ(decoded.bitDepth, 8);
  EXPECT_EQ(decoded.colorType, 2);  // RGB without alpha
  ASSERT_EQ(decoded.pixels.size(), kSide * kSide * 3);
  // Only the first five mismatches are reported, so a wholly wrong picture gives five messages and
  // the final count, not 250000 lines.
  std::size_t mismatches = 0;
  for (std::int32_t y = 0; y < 500; ++y) {
    for (std::int32_t x = 0; x < 500; ++x) {
      // Rows run top to bottom at three bytes per pixel, so pixel (2, 1) starts at (1 * 500 + 2) *
      // 3 = 1506.
      const std::size_t at =
          (static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)) * 3;
      const TColor color = surface.Pixel(x, y);
      const TColor decodedColor =
          MakeColor(decoded.pixels[at], decoded.pixels[at + 1], decoded.pixels[at + 2]);
      // The count grows only when the colours differ, because && short-circuits.
      if (decodedColor != color && ++mismatches <= 5) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << "): file " << std::hex << decodedColor
                      << ", surface " << color;
      }
    }
  }
  EXPECT_EQ(mismatches, 0U);
}

// With no vertex given, the summary still reports 100000 iterations, yet every pixel is black.
TEST(PictureTest, DefaultRunIsBlackInsideABlackFrame) {
  const ScratchDirectory directory;
  const ProgramResult result = RunProgram({"--output", "default.png"}, directory.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            "{\"iterations\":100000,\"max_hits\":89994,\"passes\":1,\"vertices\":0,"
            "\"travel_multiplier\":0.501}\n");
  const DecodedPng decoded = DecodePng(ReadFile(directory.File("default.png")));
  ExpectSamePixels(decoded, ImageSurface(Black));
}

RenderOptions TriangleOptions() {
  RenderOptions options;
  options.vertices = {{10, 490}, {490, 490}, {250, 10}};
  return options;
}

// Encodes and decodes in process, with no program run, so a fault here lies in the encoder or
// decoder alone.
TEST(PictureTest, EncodedSurfaceDecodesToTheSamePixels) {
  const session::SessionModel model = PerformRecipe(RecipeFromOptions(TriangleOptions()));
  const ImageSurface* surface = &model.Picture();
  // Guards against swapped channels passing unnoticed: the picture holds
  // colours whose red and blue differ.
  bool redDiffersFromBlue = false;
  for (const TColor color : surface->Pixels()) {
    redDiffersFromBlue = redDiffersFromBlue || RedOf(color) != BlueOf(color);
  }
  ASSERT_TRUE(redDiffersFromBlue);

  // A text chunk given to the encoder must come back unchanged among the decoded texts.
  const files::EncodedPng png = files::EncodePng(*surface, {{"Title", "triangle"}});
  ASSERT_EQ(png.error, "");
  const DecodedPng decoded = DecodePng(png.bytes);
  ExpectSamePixels(decoded, *surface);
  EXPECT_EQ(decoded.texts, (std::map<std::string, std::string>{{"Title", "triangle"}}));
}

// The "=" form carries a vertex value that begins with a minus sign. Each setting must come back
// as a text chunk spelled as given, with vertices joined by spaces.
TEST(PictureTest, PictureCarriesTheSettingsThatMadeIt) {
  const ScratchDirectory directory;
  const ProgramResult result =
      RunProgram({"--vertex", "10,490", "--vertex=-7,300", "--from", "0.45", "--to", "0.55",
                  "--step", "0.05", "--runs", "2", "--scheme", "Log Red to Blue",
                  "--color-multiplier", "12", "--output", "settings.png"},
                 directory.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  const DecodedPng decoded = DecodePng(ReadFile(directory.File("settings.png")));
  ASSERT_TRUE(decoded.ok);
  const std::map<std::string, std::string> expected{
      {"vertices", "10,490 -7,300"},
      {"from", "0.45"},
      {"to", "0.55"},
      {"step", "0.05"},
      {"runs", "2"},
      {"scheme", "Log Red to Blue"},
      {"color-multiplier", "12"},
      {"Software", std::string("chaosplane-render ") + CHAOSPLANE_VERSION}};
  std::map<std::string, std::string> texts = decoded.texts;
  ASSERT_EQ(texts.count("chaosplane-recipe"), 1U);
  // The recipe lists actions in a fixed order, not command-line order: vertices, from, to, step,
  // color-multiplier, scheme, then one run action for each of the two runs.
  EXPECT_EQ(texts["chaosplane-recipe"],
            "{\"format\": \"chaosplane-recipe\", \"version\": 1, \"actions\": [\n"
            "  {\"action\":\"vertex\",\"x\":10,\"y\":490},\n"
            "  {\"action\":\"vertex\",\"x\":-7,\"y\":300},\n"
            "  {\"action\":\"from\",\"value\":0.45},\n"
            "  {\"action\":\"to\",\"value\":0.55},\n"
            "  {\"action\":\"step\",\"value\":0.05},\n"
            "  {\"action\":\"color-multiplier\",\"value\":12},\n"
            "  {\"action\":\"scheme\",\"name\":\"Log Red to Blue\"},\n"
            "  {\"action\":\"run\"},\n"
            "  {\"action\":\"run\"}\n"
            "]}\n");
  // With the recipe removed, the remaining chunks are compared as one whole map, so an extra chunk
  // also fails.
  texts.erase("chaosplane-recipe");
  EXPECT_EQ(texts, expected);
}

// The settings the window's controls and buttons would hold for one case.
struct WindowCase {
  std::vector<VertexPoint> vertices;
  double from;
  double to;
  double step;
  std::int32_t runs;
  std::string scheme;
  std::int32_t colorMultiplier;
};

void PrintTo(const WindowCase& settings, std::ostream* out) {
  *out << settings.vertices.size() << " vertices, " << settings.from << " to " << settings.to
       << " step " << settings.step << ", " << settings.runs << " runs, " << settings.scheme << " x"
       << settings.colorMultiplier;
}

// Doubles go through FormatShortest, so the program reads back exactly the double the in-process
// replay uses.
std::vector<std::string> ArgumentsFor(const WindowCase& settings) {
  std::vector<std::string> arguments;
  for (const auto& vertex : settings.vertices) {
    arguments.push_back("--vertex=" + std::to_string(vertex.x) + "," + std::to_string(vertex.y));
  }
  for (const auto& [option, value] :
       {std::pair{"--from", settings.from}, {"--to", settings.to}, {"--step", settings.step}}) {
    arguments.push_back(option);
    arguments.push_back(FormatShortest(value));
  }
  arguments.insert(arguments.end(),
                   {"--runs", std::to_string(settings.runs), "--scheme", settings.scheme,
                    "--color-multiplier", std::to_string(settings.colorMultiplier)});
  return arguments;
}

// What the window does from its start: clicks, slider settings, scheme
// choice, Runs, and the render at the end of the last Run.
struct WindowResult {
  std::unique_ptr<PlaneState> state = std::make_unique<PlaneState>();
  std::int64_t passes = 0;
  ImageSurface surface;
};

// Adds the vertices, sets the travel range and multiplier, runs every sweep, sums their passes,
// and renders once after the last run.
std::unique_ptr<WindowResult> ActLikeTheWindow(const WindowCase& settings) {
  auto window = std::make_unique<WindowResult>();
  PlaneState& state = *window->state;
  // One generator serves every run, so later runs continue its sequence. The program must draw the
  // same sequence for the pixels to match.
  RandomGenerator generator;
  for (const auto& vertex : settings.vertices) {
    AddVertex(state, vertex.x, vertex.y);
  }
  state.TravelFrom = settings.from;
  state.TravelTo = settings.to;
  state.TravelStep = settings.step;
  state.ColorMultiplier = settings.colorMultiplier;
  for (std::int32_t run = 0; run < settings.runs; ++run) {
    window->passes += RunSweep(state, generator);
  }
  RenderPlane(state, window->surface, settings.scheme);
  return window;
}

class WindowPictureTest : public ::testing::TestWithParam<WindowCase> {};

// The program and the in-process replay must agree on the summary line and on every pixel. A
// second run must also give a byte-identical file.
TEST_P(WindowPictureTest, ProgramPaintsWhatTheWindowPaints) {
  const ScratchDirectory directory;
  std::vector<std::string> arguments = ArgumentsFor(GetParam());
  arguments.insert(arguments.end(), {"--output", "window.png"});
  const ProgramResult result = RunProgram(arguments, directory.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;

  const auto window = ActLikeTheWindow(GetParam());
  const PlaneState& state = *window->state;
  // The summary is rebuilt from the replayed state, with the fields in the program's order and
  // formatting.
  EXPECT_EQ(result.out,
            "{\"iterations\":" + std::to_string(state.Iterations) + ",\"max_hits\":" +
                FormatShortest(state.MaxHits) + ",\"passes\":" + std::to_string(window->passes) +
                ",\"vertices\":" + std::to_string(state.VertexCount) +
                ",\"travel_multiplier\":" + FormatShortest(state.TravelMultiplier) + "}\n");
  const std::string bytes = ReadFile(directory.File("window.png"));
  ExpectSamePixels(DecodePng(bytes), window->surface);

  // The same options always give the same file.
  ASSERT_EQ(RunProgram(arguments, directory.Path()).exitCode, 0);
  // Byte equality shows the file holds nothing that changes between runs.
  EXPECT_EQ(ReadFile(directory.File("window.png")), bytes);
}

const std::vector<VertexPoint> kTriangle{{10, 490}, {490, 490}, {250, 10}};

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowPictureTest,
    ::testing::Values(WindowCase{kTriangle, 0.5, 0.5, 0.001, 2, "Log Black to White", 1},
                      WindowCase{kTriangle, 0.5, 0.5, 0.001, 1, "Blue to Red", 3},
                      // A vertex outside the plane, a short sweep and a neighbour scheme,
                      // whose ring cells stay undrawn and are covered by the frame.
                      WindowCase{{{40, 40}, {460, 60}, {-100, 250}, {300, 470}, {250, 250}},
                                 0.4,
                                 0.6,
                                 0.05,
                                 1,
                                 "Color Neighbor Shadows",
                                 7},
                      WindowCase{{{10, 400}}, 0.5, 0.5, 0.001, 1, "Faux Shadows", 1},
                      // No pass at all: the empty plane is rendered.
                      WindowCase{kTriangle, 0.7, 0.6, 0.001, 1, "White to Black", 1}));

}  // namespace
}  // namespace chaosplane::cli::testing
