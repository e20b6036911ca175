// SPDX-License-Identifier: MIT
// What the session shows after each action, checked against the engine and
// renderer called directly as the window calls them.
#include "session/session_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

#include "render/scheme_renderer.h"
#include "session_support.h"

namespace chaosplane::session::testing {
namespace {

// The window's plot at start or after a Reset.
ImageSurface GrayPlot() {
  // Starts from a WindowGray plot and draws only the frame on it. A fresh or Reset session's
  // picture is compared to this, so any leftover dot or rendered pixel shows up as a difference.
  ImageSurface plot(WindowGray);
  DrawFrame(plot);
  return plot;
}

// Builds what the session should show after a render: a gray plot painted by RenderPlane with the
// state's own ColorScheme. Unlike GrayPlot, DrawFrame is not called, so the frame area shows
// whatever RenderPlane paints there.
ImageSurface Rendered(const PlaneState& state) {
  ImageSurface plot(WindowGray);
  RenderPlane(state, plot, state.ColorScheme);
  return plot;
}

// Places three far-apart vertices that form a wide triangle, the setup shared by most tests that
// run a sweep.
void PlaceTriangle(SessionModel& model) {
  model.PlaceVertex(10, 490);
  model.PlaceVertex(490, 490);
  model.PlaceVertex(250, 10);
}

TEST(SessionModelTest, StartsGrayWithTheFrameAndThePlaneAtItsStartValues) {
  const SessionModel model;
  // A default session is the baseline the later tests use for "nothing changed": gray framed plot,
  // default plane and generator, empty recipe and no read-outs.
  EXPECT_TRUE(SamePicture(GrayPlot(), model.Picture()));
  EXPECT_TRUE(SamePlane(PlaneState{}, model.State()));
  EXPECT_TRUE(model.Generator() == RandomGenerator{});
  EXPECT_TRUE(model.History().actions.empty());
  EXPECT_FALSE(model.CountsShown());
}

TEST(SessionModelTest, RunSweepsThenRendersAndLaterDotsStayOnTop) {
  SessionModel model;
  PlaceTriangle(model);
  std::vector<std::int32_t> percents;
  model.SetTravelTo(0.6);
  model.SetTravelStep(0.05);
  // Passes at 0.50 and 0.55; the sum after that lies just above 0.6.
  EXPECT_EQ(model.Run([&percents](std::int32_t percent) { percents.push_back(percent); }), 2);
  EXPECT_EQ(percents, (std::vector<std::int32_t>{0, 50}));

  // The expected plane is built by calling the engine directly, with the same vertices and sweep
  // settings and a fresh generator. Plane and generator must then match the session's field for
  // field.
  auto expected = std::make_unique<PlaneState>();
  RandomGenerator generator;
  AddVertex(*expected, 10, 490);
  AddVertex(*expected, 490, 490);
  AddVertex(*expected, 250, 10);
  expected->TravelTo = 0.6;
  expected->TravelStep = 0.05;
  RunSweep(*expected, generator);
  EXPECT_TRUE(SamePlane(*expected, model.State()));
  EXPECT_TRUE(model.Generator() == generator);
  EXPECT_TRUE(model.CountsShown());
  EXPECT_EQ(model.Passes(), 2);

  ImageSurface picture = Rendered(*expected);
  EXPECT_TRUE(SamePicture(picture, model.Picture()));
  // After a render, a new vertex only adds a black dot on top: the earlier render with (100, 100)
  // set to Black must match, so nothing is rendered again.
  model.PlaceVertex(100, 100);
  model.PlaceVertex(-5, 100);  // stored, its dot clipped away
  picture.SetPixel(100, 100, Black);
  EXPECT_TRUE(SamePicture(picture, model.Picture()));
  // Both new vertices are counted, the clipped one included: 3 + 2 = 5.
  EXPECT_EQ(model.State().VertexCount, 5);
}

TEST(SessionModelTest, ResetClearsPlotCountsAndDotsButKeepsSettingsAndSlots) {
  SessionModel model;
  PlaceTriangle(model);
  model.SetColorMultiplier(9);
  model.ChooseScheme("Faux Shadows");
  model.Run();
  model.Reset();
  EXPECT_TRUE(SamePicture(GrayPlot(), model.Picture()));
  EXPECT_FALSE(model.CountsShown());
  EXPECT_EQ(model.State().VertexCount, 0);
  EXPECT_EQ(model.State().Iterations, 0);
  // VertexCount drops to 0, but the slot arrays keep their coordinates: slot 2 still holds the
  // triangle's (250, 10).
  EXPECT_EQ(model.State().VertexX[2], 250);
  EXPECT_EQ(model.State().ColorMultiplier, 9);
  EXPECT_EQ(model.State().ColorScheme, "Faux Shadows");
}

TEST(SessionModelTest, SchemeChoiceRendersAtOnceAndColourSliderWaitsForTheRedraw) {
  SessionModel model;
  PlaceTriangle(model);
  model.Run();
  // Choosing a scheme re-renders at once, so the picture equals a fresh render of the state with
  // the new scheme.
  model.ChooseScheme("Black to White");
  EXPECT_TRUE(SamePicture(Rendered(model.State()), model.Picture()));

  // Until the redraw, the picture keeps the multiplier it was rendered with,
  // also when nobody looked at it in between.
  SessionModel unseen;
  PlaceTriangle(unseen);
  unseen.Run();
  unseen.ChooseScheme("Black to White");
  const ImageSurface before = Rendered(unseen.State());
  unseen.SetColorMultiplier(37);
  EXPECT_TRUE(SamePicture(before, unseen.Picture()));
  // Redraw renders with the stored multiplier 37. The last check proves that 37 really changes
  // this picture, so the earlier equality is not vacuous.
  unseen.Redraw();
  EXPECT_TRUE(SamePicture(Rendered(unseen.State()), unseen.Picture()));
  EXPECT_FALSE(SamePicture(before, unseen.Picture()));
}

TEST(SessionModelTest, SliderValuesAreStoredAndOutOfRangeValuesRefused) {
  SessionModel model;
  model.SetTravelFrom(1.25);
  model.SetTravelTo(2.0);
  model.SetTravelStep(0.5);
  model.SetColorMultiplier(1000);
  // Each upper value is accepted as given; the throws below show where the accepted ranges end.
  EXPECT_EQ(model.State().TravelFrom, 1.25);
  EXPECT_EQ(model.State().TravelTo, 2.0);
  EXPECT_EQ(model.State().TravelStep, 0.5);
  EXPECT_EQ(model.State().ColorMultiplier, 1000);
  EXPECT_THROW(model.SetTravelFrom(0.0099), std::invalid_argument);
  EXPECT_THROW(model.SetTravelTo(2.01), std::invalid_argument);
  EXPECT_THROW(model.SetTravelStep(0.0), std::invalid_argument);
  EXPECT_THROW(model.SetColorMultiplier(0), std::invalid_argument);
  EXPECT_THROW(model.ChooseScheme("Gray Nabor Shadows"), std::invalid_argument);
  // Only the four accepted settings are recorded. Each refused call throws and leaves the recipe
  // as it was.
  EXPECT_EQ(model.History().actions.size(), 4U);
}

TEST(SessionModelTest, SliderMovesInARowAreRecordedAsTheirLastValue) {
  SessionModel model;
  for (std::int32_t position = 1; position <= 500; ++position) {
    model.SetColorMultiplier(position);
  }
  model.Redraw();
  // After the Redraw, 3 starts a new entry rather than replacing 500.
  model.SetColorMultiplier(3);
  model.SetTravelFrom(0.3);
  model.SetTravelFrom(0.4);
  // Moves of one slider in a row collapse into their last value. Any other action in between
  // starts a new entry.
  EXPECT_EQ(model.History().actions,
            (std::vector<Action>{SetColorMultiplier{500}, Redraw{}, SetColorMultiplier{3},
                                 SetTravelFrom{0.4}}));
}

TEST(SessionModelTest, HundredFirstVertexIsIgnoredAndNotRecorded) {
  SessionModel model;
  for (std::int32_t i = 0; i < MaxVertices; ++i) {
    ASSERT_TRUE(model.PlaceVertex(i, i));
  }
  // Past MaxVertices the call returns false: the count stays at the limit, nothing is recorded and
  // no dot appears at (300, 300).
  EXPECT_FALSE(model.PlaceVertex(300, 300));
  EXPECT_EQ(model.State().VertexCount, MaxVertices);
  EXPECT_EQ(model.History().actions.size(), static_cast<std::size_t>(MaxVertices));
  EXPECT_EQ(model.Picture().Pixel(300, 300), WindowGray);
}

TEST(SessionModelTest, ARunWhoseRuleForbidsEveryVertexIsRefusedAndChangesNothing) {
  SessionModel model;
  model.PlaceVertex(100, 100);
  model.PlaceVertex(200, 200);
  model.SetChoiceRule({0, -1}, false);
  // RunRefused tells ahead of time that Run would throw; with only two vertices this rule leaves
  // none to choose.
  ASSERT_TRUE(model.RunRefused());
  const Recipe before = model.History();
  EXPECT_THROW(model.Run(), std::invalid_argument);
  // The refused Run leaves recipe, iteration count and generator exactly as they were.
  EXPECT_EQ(model.History(), before);
  EXPECT_EQ(model.State().Iterations, 0);
  EXPECT_EQ(model.Generator(), RandomGenerator());
  model.PlaceVertex(300, 300);  // three vertices leave a choice
  EXPECT_FALSE(model.RunRefused());
  // With the default sweep settings, Run walks a single pass.
  EXPECT_EQ(model.Run(), 1);
}

TEST(SessionModelTest, AnExactVertexKeepsItsFractionAndDotsItsPixel) {
  SessionModel model;
  ASSERT_TRUE(model.PlaceExactVertex(120.75, 33.5));
  EXPECT_EQ(model.State().ExactX[0], 120.75);
  // ExactX keeps the fraction 120.75, while VertexX holds the truncated 120, and the dot is drawn
  // at (120, 33).
  EXPECT_EQ(model.State().VertexX[0], 120);
  EXPECT_EQ(model.Picture().Pixel(120, 33), Black);
  EXPECT_THROW(model.PlaceExactVertex(std::nan(""), 1.0), std::invalid_argument);
  ASSERT_TRUE(model.UndoVertex());
  // Undo clears the exact coordinate back to 0.0 as well as removing the dot.
  EXPECT_EQ(model.State().ExactX[0], 0.0);
  EXPECT_EQ(model.Picture().Pixel(120, 33), WindowGray);
}

TEST(SessionModelTest, PictureIsTheSameWhetherLookedAtAfterEveryActionOrOnlyNowAndThen) {
  // The picture is made and rendered only when needed; when it is first
  // looked at must not change what it shows.
  const auto look = [](SessionModel& m) { static_cast<void>(m.Picture()); };
  // Each step is a separate callable, so any beginning of the list can be replayed on fresh
  // sessions.
  const std::vector<std::function<void(SessionModel&)>> actions{
      [](SessionModel& m) { m.PlaceVertex(0, 10); },  // on the frame
      [](SessionModel& m) { m.PlaceVertex(40, 40); },
      [](SessionModel& m) { m.PlaceVertex(40, 40); },
      look,                                     // the picture is made with the dots so far
      [](SessionModel& m) { m.UndoVertex(); },  // one dot at (40, 40) stays
      [](SessionModel& m) { m.UndoVertex(); },
      [](SessionModel& m) { m.UndoVertex(); },  // the frame comes back at (0, 10)
      [](SessionModel& m) { m.Reset(); },
      [](SessionModel& m) { m.PlaceVertex(250, 400); },
      [](SessionModel& m) { m.PlaceVertex(20, 480); },
      [](SessionModel& m) { m.PlaceVertex(300, 300); },
      [](SessionModel& m) { m.UndoVertex(); },
      [](SessionModel& m) { m.ChooseScheme("Log Black to White"); },
      [](SessionModel& m) { m.PlaceVertex(100, 100); },
      [](SessionModel& m) { m.UndoVertex(); },
      [](SessionModel& m) { m.Run(); },
      [](SessionModel& m) { m.SetColorMultiplier(4); },
      [](SessionModel& m) { m.PlaceVertex(200, 200); },
      [](SessionModel& m) { m.ChooseScheme("Blue to Red"); },
      [](SessionModel& m) { m.PlaceVertex(201, 200); },
      look,
      [](SessionModel& m) { m.Redraw(); },
      [](SessionModel& m) { m.PlaceVertex(202, 200); },
      [](SessionModel& m) { m.UndoVertex(); },
      [](SessionModel& m) { m.PlaceVertex(203, 200); },
  };
  // Every beginning of the list, so that each action's picture is compared.
  for (std::size_t end = 1; end <= actions.size(); ++end) {
    // Both sessions get the same actions. Only watched has its picture looked at after each one;
    // unwatched is first looked at when SameSession reads it.
    SessionModel watched;
    SessionModel unwatched;
    for (std::size_t i = 0; i < end; ++i) {
      actions[i](watched);
      actions[i](unwatched);
      look(watched);
    }
    EXPECT_TRUE(SameSession(watched, unwatched)) << "after " << end << " actions";
  }
  SessionModel undone;
  // The first seven actions place three vertices, look, and undo all three. The picture must then
  // be the gray framed plot again, including the frame pixel (0, 10) that the first dot covered.
  for (std::size_t i = 0; i < 7; ++i) {
    actions[i](undone);
  }
  EXPECT_TRUE(SamePicture(GrayPlot(), undone.Picture()));
}

// Undo.

TEST(UndoTest, RemovesTheDotAndBringsBackThePixelUnderIt) {
  SessionModel model;
  PlaceTriangle(model);
  model.Run();
  const ImageSurface rendered = Rendered(model.State());
  // Three dots over a render, two on one pixel and one on the frame. Undoing all of them must
  // bring back each rendered pixel, not paint gray.
  model.PlaceVertex(200, 300);
  model.PlaceVertex(200, 300);  // a second dot on the first
  model.PlaceVertex(0, 0);      // on the frame
  for (int undo = 0; undo < 3; ++undo) {
    EXPECT_TRUE(model.UndoVertex());
  }
  // The triangle placed before Run cannot be undone, so after three undos nothing is left to undo.
  EXPECT_FALSE(model.CanUndo());
  EXPECT_TRUE(SamePicture(rendered, model.Picture()));
  EXPECT_EQ(model.State().VertexCount, 3);
}

TEST(UndoTest, GivesTheSlotBackItsFormerVertexForALaterResetAndRun) {
  // Slot 0 held (10, 400) before the Reset; the undone vertex must not
  // replace it, so the walker heads there as if nothing had been clicked.
  SessionModel undone;
  undone.PlaceVertex(10, 400);
  undone.Run();
  undone.Reset();
  // After the Reset, (300, 50) is written into slot 0; the undo must put (10, 400) back there.
  undone.PlaceVertex(300, 50);
  ASSERT_TRUE(undone.UndoVertex());
  undone.Run();

  // Does the same steps without the undone click. Both sessions must match in plane, generator,
  // picture and read-outs.
  SessionModel direct;
  direct.PlaceVertex(10, 400);
  direct.Run();
  direct.Reset();
  direct.Run();
  EXPECT_TRUE(SameSession(direct, undone));
  // The high hit count at (10, 400) shows the run walked toward the restored vertex, not toward
  // (300, 50).
  EXPECT_GT(ProbeHits(undone.State(), 10, 400), 80000);
}

TEST(UndoTest, OnlyVerticesSinceTheLastRunOrResetCanBeUndone) {
  SessionModel model;
  EXPECT_FALSE(model.UndoVertex());
  model.PlaceVertex(5, 5);
  model.Run();
  EXPECT_FALSE(model.UndoVertex());
  model.PlaceVertex(6, 6);
  model.Reset();
  EXPECT_FALSE(model.UndoVertex());
  // Only successful actions are recorded; the three refused undos leave no entry.
  EXPECT_EQ(model.History().actions, (std::vector<Action>{PlaceVertex{5, 5}, session::Run{},
                                                          PlaceVertex{6, 6}, session::Reset{}}));
}

TEST(UndoTest, DotPaintedOverByARenderLeavesTheRenderedPixel) {
  SessionModel model;
  PlaceTriangle(model);
  model.Run();
  model.PlaceVertex(250, 400);
  model.ChooseScheme("Log Black to White");  // paints over the dot
  const ImageSurface rendered = Rendered(model.State());
  // The render painted over the dot, so undo must restore the rendered pixel at (250, 400), not
  // the gray that was under the dot.
  ASSERT_TRUE(model.UndoVertex());
  EXPECT_TRUE(SamePicture(rendered, model.Picture()));
  EXPECT_EQ(model.State().VertexCount, 3);
}

TEST(UndoTest, OutsideVertexIsUndoneWithoutTouchingThePicture) {
  SessionModel model;
  model.PlaceVertex(-40, 900);
  ASSERT_TRUE(model.UndoVertex());
  // A vertex outside the plot leaves no dot. After its undo the plane equals a default one, slot
  // coordinates included.
  EXPECT_TRUE(SamePicture(GrayPlot(), model.Picture()));
  EXPECT_TRUE(SamePlane(PlaneState{}, model.State()));
}

}  // namespace
}  // namespace chaosplane::session::testing
