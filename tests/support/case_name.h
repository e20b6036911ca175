// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace chaosplane::testing {

// Names each case of a parametrised suite after its `name`, so that a test's
// name says which case it is and stays the same from run to run.
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};

}  // namespace chaosplane::testing
