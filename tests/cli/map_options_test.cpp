// SPDX-License-Identifier: MIT
// The renderer's affine maps: the grid it writes for maps held to a model of
// the walk's arithmetic written here, the refusals of the map options, the
// listing of an .ifs file and the replay of a maps recipe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "case_name.h"
#include "cli/render_options.h"
#include "core/random_generator.h"
#include "parse_arguments.h"
#include "program_runner.h"
#include "scratch_directory.h"
#include "session/ifs_presets.h"
#include "session/recipe.h"

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;

namespace {

// An .ifs text with one entry named fern: a comment line, then four rows of seven numbers, a b c d
// e f and the probability p for each map. The grid cases select it as both fern and FERN, so the
// entry lookup is expected to ignore case.
constexpr const char* kFernFile =
    "; Barnsley's fern\n"
    "fern {\n"
    "   0    0    0  .16 0   0 .01\n"
    "  .85  .04 -.04 .85 0 1.6 .85\n"
    "  .2  -.26  .23 .22 0 1.6 .07\n"
    " -.15  .28  .26 .24 0 .44 .07\n"
    "  }\n";

// The walk as the maps' arithmetic describes it, step by step.
struct ModelMap {
  // The map takes (x, y) to (a x + b y + e, c x + d y + f), as Move computes it.
  double a, b, c, d, e, f;
};

// Mirrors one maps run: the maps and their whole-number weights, the rule's offsets, the sweep of
// multipliers, the count of Runs, the window and the grid's size n. With from equal to to, each
// Run uses the single multiplier 1.
struct Model {
  std::vector<ModelMap> maps;
  // Weights are whole numbers. PresetModel scales a preset's probabilities to millionths, while
  // typed --weights are kept as given.
  std::vector<std::int64_t> weights;
  std::vector<std::int32_t> forbid;  // offsets from the last choice
  // When set, the offsets apply only once the last two choices were the same map.
  bool afterRepeat = false;
  double from = 1.0;
  double to = 1.0;
  double step = 0.001;
  std::int32_t runs = 1;
  // The window is a square: (x0, y0) is its lower left corner and side its width and height.
  double x0 = 0.0, y0 = 0.0, side = 1.0;
  std::int32_t n = 500;
};

// The map a draw chooses: the first allowed one whose running sum of
// weights exceeds r mod W, W the allowed maps' total weight.
std::size_t Choose(const Model& model, std::int64_t r, std::int64_t last, std::int64_t before) {
  const auto count = static_cast<std::int64_t>(model.maps.size());
  // There is no rule on the first draw (last is -1). With afterRepeat, the rule holds only while
  // last equals before.
  const bool inForce = last >= 0 && (!model.afterRepeat || last == before);
  std::vector<bool> allowed(model.maps.size(), true);
  // The double modulo keeps negative differences in 0..count-1. For example, with count 4, last 2
  // and j 0: (0 - 2) % 4 is -2, then (-2 + 4) % 4 is 2, so offset 2 forbids map 0. Offset 0 always
  // forbids repeating last.
  for (std::int64_t j = 0; j < count && inForce; ++j) {
    for (const std::int32_t offset : model.forbid) {
      if ((((j - last) % count) + count) % count == ((offset % count) + count) % count) {
        allowed[static_cast<std::size_t>(j)] = false;
      }
    }
  }
  // The total counts only allowed maps. The refusal cases show the parser refuses weights or rules
  // that could leave this total at 0, so an accepted run never divides by zero below.
  std::int64_t total = 0;
  for (std::size_t j = 0; j < model.maps.size(); ++j) {
    total += allowed[j] ? model.weights[j] : 0;
  }
  // Example with weights {5, 0, 340000} and all three allowed: total is 340005, and r = 7 gives t
  // = 7. Map 0 brings the sum to 5, which is not above 7. Map 1 adds nothing. Map 2 brings the sum
  // to 340005, so map 2 is chosen. A map of weight 0 never raises the sum, so it is never chosen.
  const std::int64_t t = r % total;
  std::int64_t sum = 0;
  for (std::size_t j = 0; j < model.maps.size(); ++j) {
    sum += allowed[j] ? model.weights[j] : 0;
    if (allowed[j] && sum > t) {
      return j;
    }
  }
  // This is reached only when no map is allowed. The failure is recorded without stopping the
  // test, and map 0 keeps the walk going.
  ADD_FAILURE() << "no map chosen";
  return 0;
}

// One moving step toward the image of (x, y) under the map, the fraction m.
void Move(const ModelMap& map, double m, double& x, double& y) {
  const double tx = map.a * x + map.b * y + map.e;
  const double ty = map.c * x + map.d * y + map.f;
  // m = 1 lands on the image, and m = 0.5 stops halfway. The grid is compared cell by cell with no
  // tolerance, so any rewrite of this expression that rounds differently could move a point into
  // another cell.
  x = (tx - x) * m + x;
  y = (ty - y) * m + y;
}

// The grid, cells[row y][column x], after the model's Runs.
std::vector<std::int32_t> ModelGrid(const Model& model) {
  const auto n = static_cast<std::size_t>(model.n);
  std::vector<std::int32_t> cells(n * n, 0);
  // One default-constructed generator serves every Run and multiplier. The exact comparison holds
  // only if the renderer draws the same sequence whatever --threads says.
  RandomGenerator generator;
  // The position is never reset, so each Run continues from where the last one stopped.
  double x = 0.0;
  double y = 0.0;
  // The iteration count runs across all Runs and multipliers. Steps 1 to 9,999 are skipped without
  // drawing or moving. So a single Run at a single multiplier makes 100,000 steps, of which 90,001
  // are counted.
  std::int64_t iterations = 0;
  std::int64_t last = -1;
  std::int64_t before = -1;
  for (std::int32_t run = 0; run < model.runs; ++run) {
    // The multiplier is accumulated as step + m rather than computed from the index. The rounding
    // of that sum decides whether the last multiplier reaches to, so this form must stay as it is
    // for the Run counts to match.
    for (double m = model.from; m <= model.to; m = model.step + m) {
      for (std::int32_t i = 0; i < 100000; ++i) {
        if (++iterations < 10000) {
          continue;
        }
        const std::size_t k = Choose(model, generator.Next(), last, before);
        // before must take the old last before last is overwritten, or the afterRepeat test would
        // always see a repeat.
        before = last;
        last = static_cast<std::int64_t>(k);
        Move(model.maps[k], m, x, y);
        // Example with x0 = -0.5, side 2 and n 500: x = 0.5 gives (1.0) * 500 / 2 = 250, so column
        // 250.
        const double column = std::floor((x - model.x0) * model.n / model.side);
        // Rows count down from the top of the window: y = y0 + side gives row 0, and y = y0 gives
        // row n, which is dropped.
        const double row = std::floor((model.y0 + model.side - y) * model.n / model.side);
        // Points outside the window are not counted, but the walk goes on from them.
        if (column >= 0 && column < model.n && row >= 0 && row < model.n) {
          ++cells[static_cast<std::size_t>(row) * n + static_cast<std::size_t>(column)];
        }
      }
    }
  }
  return cells;
}

// The fitted window: 20,000 moving steps from (0, 0) at the first
// multiplier with a fresh generator, the first 100 positions left out, a
// square of 1.1 times the larger extent about the bounding box's centre.
void FitWindow(Model& model) {
  // A generator of its own, so fitting does not advance the grid's sequence. The walk uses the
  // same rule handling as the grid.
  RandomGenerator generator;
  double x = 0.0;
  double y = 0.0;
  std::int64_t last = -1;
  std::int64_t before = -1;
  double low[2] = {INFINITY, INFINITY};
  double high[2] = {-INFINITY, -INFINITY};
  // Positions 101 to 20,000 form the bounding box, 19,900 in all.
  for (std::int32_t i = 1; i <= 20000; ++i) {
    const std::size_t k = Choose(model, generator.Next(), last, before);
    before = last;
    last = static_cast<std::int64_t>(k);
    Move(model.maps[k], model.from, x, y);
    if (i > 100) {
      low[0] = std::min(low[0], x);
      low[1] = std::min(low[1], y);
      high[0] = std::max(high[0], x);
      high[1] = std::max(high[1], y);
    }
  }
  const double extent = std::max(high[0] - low[0], high[1] - low[1]);
  // A walk that never moves gives an extent of 0, and then the side falls back to 1.
  model.side = extent > 0 ? 1.1 * extent : 1.0;
  // Example: a box with x in [0, 2] and y in [0, 1] has extent 2, so side is 2.2, x0 = 1 - 1.1 =
  // -0.1 and y0 = 0.5 - 1.1 = -0.6.
  model.x0 = (low[0] + high[0]) / 2 - model.side / 2;
  model.y0 = (low[1] + high[1]) / 2 - model.side / 2;
}

// The counts of an N x N .npy file of int32, row y then column x.
std::vector<std::int32_t> NpyCells(const std::string& bytes, std::size_t n) {
  // In the .npy format the header length is a little-endian 16-bit number at bytes 8 and 9, and
  // the data follows at 10 + header. A header length of 118, for example, puts the data at byte
  // 128.
  const std::size_t header =
      static_cast<unsigned char>(bytes.at(8)) +
      static_cast<std::size_t>(static_cast<unsigned char>(bytes.at(9))) * 256;
  std::vector<std::int32_t> cells(n * n);
  // A wrong size is reported without stopping. The copy is clamped to the bytes present, and any
  // cells beyond them stay 0.
  EXPECT_EQ(bytes.size(), 10 + header + cells.size() * 4);
  std::memcpy(cells.data(), bytes.data() + 10 + header,
              std::min(cells.size() * 4, bytes.size() - 10 - header));
  return cells;
}

Model PresetModel(const char* name) {
  Model model;
  const session::IfsPreset preset = session::FindIfsPreset(name).value();
  for (const auto& map : preset.maps) {
    const auto& [a, b, c, d, e, f] = map.coefficients;
    model.maps.push_back({a, b, c, d, e, f});
    // Probabilities become millionths, rounded half up: .85 gives 850000 and .01 gives 10000. This
    // matches the "0 to 1000000 with maps" range in the weights refusal.
    model.weights.push_back(static_cast<std::int64_t>(std::floor(map.probability * 1000000 + 0.5)));
  }
  return model;
}

struct GridCase {
  const char* name;
  // Each case's arguments are extended with --grid g.npy, --recipe r.json and --threads 2.
  std::vector<std::string> arguments;  // besides --grid and --recipe
  Model model;
  bool fitted;  // the window is the model's fit, else the model's own
};

class MapGridTest : public ::testing::TestWithParam<GridCase> {};

TEST_P(MapGridTest, CountsWhatTheArithmeticCounts) {
  const GridCase& c = GetParam();
  const ScratchDirectory directory;
  // An identity entry named other comes before fern, so selecting fern by name must skip the
  // file's first entry.
  WriteFile(directory.File("fern.ifs"), std::string("other { 1 0 0 1 0 0 1 }\n") + kFernFile);
  std::vector<std::string> arguments = c.arguments;
  arguments.insert(arguments.end(), {"--grid", "g.npy", "--recipe", "r.json", "--threads", "2"});
  const ProgramResult result = RunProgram(arguments, directory.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  Model model = c.model;
  // The fit reads from, maps, weights and rule, so it runs after the case's changes are applied.
  if (c.fitted) {
    FitWindow(model);
  }
  // The recipe holds the window as numbers: the fit's when none was typed.
  const session::ParsedRecipe parsed = session::ParseRecipe(ReadFile(directory.File("r.json")));
  ASSERT_TRUE(parsed.recipe) << parsed.error;
  const auto window = std::find_if(parsed.recipe->actions.begin(), parsed.recipe->actions.end(),
                                   [](const session::Action& action) {
                                     return std::holds_alternative<session::SetMapWindow>(action);
                                   });
  ASSERT_NE(window, parsed.recipe->actions.end());
  const MapWindow recorded = std::get<session::SetMapWindow>(*window).window;
  // The fit is checked only to within 1e-12 of the side. The exact count comparison then uses the
  // recorded numbers.
  EXPECT_NEAR(recorded.X0, model.x0, 1e-12 * model.side);
  EXPECT_NEAR(recorded.Y0, model.y0, 1e-12 * model.side);
  EXPECT_NEAR(recorded.Side, model.side, 1e-12 * model.side);
  // Cells are held to the window as recorded, to the bit.
  model.x0 = recorded.X0;
  model.y0 = recorded.Y0;
  model.side = recorded.Side;
  const std::vector<std::int32_t> expected = ModelGrid(model);
  const std::vector<std::int32_t> cells =
      NpyCells(ReadFile(directory.File("g.npy")), static_cast<std::size_t>(model.n));
  std::int64_t total = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The test stops at the first differing cell and reports its row as i / n and its column as i
    // % n.
    ASSERT_EQ(cells[i], expected[i]) << "row " << i / static_cast<std::size_t>(model.n)
                                     << ", column " << i % static_cast<std::size_t>(model.n);
    total += cells[i];
  }
  // This guards against a window that happens to match while counting almost nothing.
  EXPECT_GT(total, 50000);  // the window holds most of the walk
}

Model WithWindow(Model model, double x0, double y0, double side) {
  model.x0 = x0;
  model.y0 = y0;
  model.side = side;
  return model;
}

// The model is taken by value, so the change applies to a copy and the preset's model stays
// untouched.
Model Changed(Model model, const std::function<void(Model&)>& change) {
  change(model);
  return model;
}

INSTANTIATE_TEST_SUITE_P(
    Maps, MapGridTest,
    ::testing::Values(
        GridCase{"fern_fitted",
                 {"--ifs-preset", "fern", "--runs", "2"},
                 Changed(PresetModel("fern"), [](Model& m) { m.runs = 2; }),
                 true},
        GridCase{"fern_file_by_name", {"--ifs", "fern.ifs:FERN"}, PresetModel("fern"), true},
        GridCase{"dragon_typed_window",
                 {"--ifs-preset", "dragon", "--window", "-0.5,-0.5,2"},
                 WithWindow(PresetModel("dragon"), -0.5, -0.5, 2),
                 false},
        GridCase{"levy_c_swept",
                 {"--ifs-preset", "levy-c", "--from", "0.5", "--to", "1.0", "--step", "0.05"},
                 Changed(PresetModel("levy-c"), [](Model& m) { m.from = 0.5, m.step = 0.05; }),
                 true},
        GridCase{"weights_over_the_file",
                 {"--ifs", "fern.ifs:fern", "--weights", "30,400,200,250"},
                 Changed(PresetModel("fern"),
                         [](Model& m) {
                           // Typed weights replace the file's probabilities one for one and are
                           // not scaled.
                           m.weights = {30, 400, 200, 250};
                         }),
                 true},
        GridCase{"weight_zero",
                 {"--ifs-preset", "sierpinski", "--weights", "5,0"},
                 Changed(PresetModel("sierpinski"),
                         [](Model& m) {
                           // Sierpinski has three maps but only two weights are typed, so the
                           // model expects the third to keep 340000, its preset weight in
                           // millionths.
                           m.weights = {5, 0, 340000};
                         }),
                 true},
        GridCase{
            "rule",
            {"--ifs-preset", "koch", "--forbid", "0,2", "--after-repeat", "--window", "-7,-1,13"},
            Changed(PresetModel("koch"),
                    [](Model& m) {
                      // Offsets 0 and 2 forbid repeating the last map and the map two ahead of it,
                      // but only after a repeat.
                      m.forbid = {0, 2};
                      m.afterRepeat = true;
                      m.x0 = -7, m.y0 = -1, m.side = 13;
                    }),
            false},
        GridCase{"maps_of_weight_one_sized",
                 {"--map", "0.5,0,0,0.5,0,0", "--map", "0.5,0,0,0.5,1,0", "--map",
                  "0.5,0,0,0.5,0.5,0.8", "--size", "700"},
                 Model{{{.5, 0, 0, .5, 0, 0}, {.5, 0, 0, .5, 1, 0}, {.5, 0, 0, .5, .5, .8}},
                       {1, 1, 1},
                       {},
                       false,
                       1.0,
                       1.0,
                       0.001,
                       1,
                       0,
                       0,
                       1,
                       700},
                 true}),
    CaseName());

struct RefusalCase {
  const char* name;
  std::vector<std::string> arguments;
  std::string error;
};

class MapRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// The options are parsed in-process, and each case is checked for the exact one-line message, the
// bad-option exit code and the absence of options.
TEST_P(MapRefusalTest, RefusesInOneLine) {
  const RefusalCase& c = GetParam();
  const ScratchDirectory directory;
  std::vector<std::string> arguments;
  for (const std::string& argument : c.arguments) {
    // "@name" stands for a file of the scratch directory.
    arguments.push_back(argument.starts_with('@') ? directory.File(argument.substr(1)) : argument);
  }
  // The files are written before Parse, since reading them is part of parsing. The '@' arguments
  // only name paths.
  WriteFile(directory.File("fern.ifs"), kFernFile);
  // In bad.ifs, ok is valid, six holds six numbers, 3d is marked 3D and zero has probability 0.
  // The line numbers in the messages count lines of this text.
  WriteFile(directory.File("bad.ifs"),
            "ok { 1 0 0 1 0 0 1 }\nsix {\n 1 2 3 4 5 6\n}\n3d (3D) { 1 }\n"
            "zero { 1 0 0 1 0 0 0 }\n");
  const ParseOutcome outcome = Parse(arguments);
  EXPECT_FALSE(outcome.options);
  EXPECT_EQ(outcome.exitCode, ExitBadOption);
  std::string error = c.error;
  // Each '@' in the expected message becomes the directory's path plus '/', so a lone '@' stands
  // for the directory itself.
  for (std::size_t at = error.find('@'); at != std::string::npos; at = error.find('@')) {
    error.replace(at, 1, directory.Path() + "/");
  }
  EXPECT_EQ(outcome.error, "chaosplane-render: " + error + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Maps, MapRefusalTest,
    ::testing::Values(
        RefusalCase{"ifs_with_vertex",
                    {"--ifs", "@fern.ifs", "--vertex", "1,2"},
                    "--vertex excludes --ifs (see --help)"},
        RefusalCase{"map_with_polygon",
                    {"--map", "1,0,0,1,0,0", "--polygon", "3"},
                    "--polygon excludes --map (see --help)"},
        RefusalCase{"preset_with_layout",
                    {"--ifs-preset", "fern", "--layout", "vicsek"},
                    "--layout excludes --ifs-preset (see --help)"},
        RefusalCase{"map_with_view",
                    {"--map", "1,0,0,1,0,0", "--view", "0,0,100"},
                    "--view excludes --map (see --help)"},
        RefusalCase{"two_kinds_of_maps",
                    {"--ifs", "@fern.ifs", "--ifs-preset", "fern"},
                    "--ifs excludes --ifs-preset (see --help)"},
        RefusalCase{"replay",
                    {"--replay", "r.json", "--ifs-preset", "fern"},
                    "--ifs-preset excludes --replay (see --help)"},
        RefusalCase{
            "map_numbers",
            {"--map", "1,0,0,1,0"},
            "--map: accepts A,B,C,D,E,F with six finite numbers, got '1,0,0,1,0' (see --help)"},
        RefusalCase{
            "map_not_finite",
            {"--map", "1,0,0,1,0,inf"},
            "--map: accepts A,B,C,D,E,F with six finite numbers, got '1,0,0,1,0,inf' (see --help)"},
        RefusalCase{"too_many_maps",
                    [] {
                      // This builds 101 maps, one over the limit of 100 that the message states.
                      std::vector<std::string> many;
                      for (int i = 0; i < 101; ++i) {
                        many.insert(many.end(), {"--map", "0.5,0,0,0.5,0,0"});
                      }
                      return many;
                    }(),
                    "--map: accepts at most 100 maps, got 101"},
        RefusalCase{
            "unknown_preset",
            {"--ifs-preset", "fractal"},
            "--ifs-preset: accepts one of fern, sierpinski, dragon, levy-c, maple, spiral, tree, "
            "crystal, koch, got 'fractal' (see --help)"},
        RefusalCase{
            "window_side",
            {"--ifs-preset", "fern", "--window", "0,0,0"},
            "--window: accepts X0,Y0,SIDE with three finite numbers, SIDE above 0, got '0,0,0' "
            "(see --help)"},
        RefusalCase{
            "window_not_finite",
            {"--ifs-preset", "fern", "--window", "nan,0,1"},
            "--window: accepts X0,Y0,SIDE with three finite numbers, SIDE above 0, got 'nan,0,1' "
            "(see --help)"},
        RefusalCase{
            "window_alone",
            {"--window", "0,0,1"},
            "--window: means something only beside --ifs, --map or --ifs-preset (see --help)"},
        RefusalCase{
            "weights_over_the_range",
            {"--ifs-preset", "fern", "--weights", "1,1000001"},
            "--weights: accepts a comma-separated list of at most 100 whole numbers from 1 to "
            "1000 (0 to 1000000 with maps), got '1,1000001' (see --help)"},
        RefusalCase{"weights_all_zero",
                    {"--ifs-preset", "dragon", "--weights", "0,0"},
                    "--weights: every map weighs 0, so no step could choose one"},
        RefusalCase{"more_weights_than_maps",
                    {"--ifs-preset", "dragon", "--weights", "1,2,3"},
                    "--weights: gives 3 weights for the 2 maps"},
        RefusalCase{
            "vertex_weight_zero",
            {"--vertex", "1,2", "--weights", "0"},
            "--weights: accepts a comma-separated list of at most 100 whole numbers from 1 to "
            "1000, got '0' (see --help)"},
        RefusalCase{"probabilities_all_zero",
                    {"--ifs", "@bad.ifs:zero"},
                    "the maps' probabilities: every map weighs 0, so no step could choose one"},
        RefusalCase{
            "rule_leaves_only_weight_zero",
            {"--ifs-preset", "dragon", "--weights", "1,0", "--forbid", "0"},
            "--forbid: with the maps' weights, the offsets leave some step no map of weight "
            "above 0 to choose"},
        RefusalCase{
            "rule_forbids_every_map",
            {"--ifs-preset", "dragon", "--forbid", "0,1"},
            "--forbid: with the maps' weights, the offsets leave some step no map of weight "
            "above 0 to choose"},
        RefusalCase{
            "missing_file",
            {"--ifs", "@missing.ifs"},
            "--ifs: cannot read '@missing.ifs': it cannot be opened: No such file or directory"},
        RefusalCase{"missing_entry",
                    {"--ifs", "@fern.ifs:leaf"},
                    "--ifs: cannot read '@fern.ifs': it has no entry named 'leaf'"},
        RefusalCase{
            "bad_count",
            {"--ifs", "@bad.ifs:six"},
            "--ifs: cannot read '@bad.ifs': entry 'six' at line 2: it holds 6 numbers, not a "
            "multiple of 7 (a b c d e f p for each map)"},
        RefusalCase{
            "three_d",
            {"--ifs", "@bad.ifs:3D"},
            "--ifs: cannot read '@bad.ifs': entry '3d' at line 5: a 3-D entry, which cannot be "
            "drawn"},
        RefusalCase{
            "not_a_file", {"--ifs", "@"}, "--ifs: cannot read '@': it is not a regular file"},
        RefusalCase{"list_a_directory",
                    {"--list-ifs", "@"},
                    "--list-ifs: cannot read '@': it is not a regular file"}),
    CaseName());

// With maps, both ends of the sweep default to 1. Giving --from alone leaves to at 1, and without
// maps from defaults to 0.5.
TEST(MapOptionTest, TheSweepDefaultsToOneWithMaps) {
  const ParseOutcome maps = Parse({"--ifs-preset", "fern"});
  ASSERT_TRUE(maps.options) << maps.error;
  EXPECT_EQ(maps.options->travelFrom, 1.0);
  EXPECT_EQ(maps.options->travelTo, 1.0);
  const ParseOutcome given = Parse({"--ifs-preset", "fern", "--from", "0.7"});
  ASSERT_TRUE(given.options) << given.error;
  EXPECT_EQ(given.options->travelFrom, 0.7);
  EXPECT_EQ(given.options->travelTo, 1.0);
  // Without maps the sweep keeps its own defaults.
  const ParseOutcome vertices = Parse({"--vertex", "1,2"});
  ASSERT_TRUE(vertices.options);
  EXPECT_EQ(vertices.options->travelFrom, 0.5);
}

// The listing names each entry with its map count, marks a 3-D entry, or gives a refused entry's
// reason. It exits with success, produces no options and writes to out. Two's fourteen numbers
// make 2 maps.
TEST(MapOptionTest, ListsTheEntriesOfAFile) {
  const ScratchDirectory directory;
  WriteFile(directory.File("list.ifs"),
            std::string(kFernFile) + "3dfern (3D) {\n 1 2 3 4 5 6 7 8 9 10 11 12 1\n}\n" +
                "six { 1 2 3 4 5 6 }\nTwo {.5 0 0 .5 0 0 .5 .5 0 0 .5 1 0 .5}\n");
  const ParseOutcome outcome = Parse({"--list-ifs", directory.File("list.ifs")});
  EXPECT_FALSE(outcome.options);
  EXPECT_EQ(outcome.exitCode, ExitSuccess);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.out,
            "fern 4\n3dfern 3-D\n"
            "six refused: it holds 6 numbers, not a multiple of 7 (a b c d e f p for each map)\n"
            "Two 2\n");
}

// A refused map option writes nothing.
TEST(MapReplayTest, ARefusalWritesNothing) {
  // This runs the program, not just Parse, so it can check that no picture or grid file is
  // created.
  const ScratchDirectory directory;
  WriteFile(directory.File("bad.ifs"), "six { 1 2 3 4 5 6 }\n");
  const ProgramResult result =
      RunProgram({"--ifs", "bad.ifs", "--output", "p.png", "--grid", "g.npy"}, directory.Path());
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err,
            "chaosplane-render: --ifs: cannot read 'bad.ifs': entry 'six' at line 1: it holds 6 "
            "numbers, not a multiple of 7 (a b c d e f p for each map)\n");
  // The scratch directory holds only the file the test wrote.
  EXPECT_EQ(directory.Entries(), std::vector<std::string>{"bad.ifs"});
}

// The recipe of a maps run, replayed, gives the same picture, grid and recipe.
TEST(MapReplayTest, AReplayGivesTheSameBytes) {
  const ScratchDirectory directory;
  // This exercises a sweep, two Runs, a zero weight and a rule together, and records picture, grid
  // and recipe.
  const ProgramResult first = RunProgram(
      {"--ifs-preset", "maple", "--from",    "0.9",     "--to",     "1",     "--step", "0.05",
       "--runs",       "2",     "--weights", "1,2,3,0", "--forbid", "1",     "--size", "600",
       "--output",     "a.png", "--grid",    "a.npy",   "--recipe", "a.json"},
      directory.Path());
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // Both the recipe and the picture serve as replay sources, and --size 600 is passed again with
  // each replay.
  for (const char* replayed : {"a.json", "a.png"}) {
    const ProgramResult again = RunProgram({"--replay", replayed, "--size", "600", "--output",
                                            "b.png", "--grid", "b.npy", "--recipe", "b.json"},
                                           directory.Path());
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // The grid, the recipe and the picture must all match byte for byte, and each failure names
    // its source.
    EXPECT_EQ(ReadFile(directory.File("b.npy")), ReadFile(directory.File("a.npy"))) << replayed;
    EXPECT_EQ(ReadFile(directory.File("b.json")), ReadFile(directory.File("a.json"))) << replayed;
    EXPECT_EQ(ReadFile(directory.File("b.png")), ReadFile(directory.File("a.png"))) << replayed;
  }
}

}  // namespace
}  // namespace chaosplane::cli::testing
