// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include "session/session_model.h"

namespace chaosplane::session::testing {

// Every field of the two planes, grid included, named where they differ.
::testing::AssertionResult SamePlane(const PlaneState& expected, const PlaneState& actual);

// The two pictures pixel for pixel; the first differences are named.
::testing::AssertionResult SamePicture(const ImageSurface& expected, const ImageSurface& actual);

// Plane, generator, picture, passes and read-out state of two sessions.
::testing::AssertionResult SameSession(const SessionModel& expected, const SessionModel& actual);

}  // namespace chaosplane::session::testing
