// SPDX-License-Identifier: MIT
// The window's manual page is written by hand; these checks keep it in step
// with the program.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "render/scheme_names.h"

namespace {

std::string ReadPage() {
  std::ifstream file(CHAOSPLANE_WINDOW_MANUAL);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The lines from the subsection heading up to the next heading.
std::string Subsection(const std::string& page, const std::string& heading) {
  const auto start = page.find(".SS " + heading + "\n");
  if (start == std::string::npos) {
    return {};
  }
  const auto end = page.find("\n.S", start + 1);
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::set<std::string> QuotedTexts(const std::string& text) {
  std::set<std::string> quoted;
  for (auto open = text.find('"'); open != std::string::npos; open = text.find('"', open)) {
    const auto close = text.find('"', open + 1);
    if (close == std::string::npos) {
      break;
    }
    quoted.insert(text.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return quoted;
}

TEST(WindowManualPage, ListsExactlyTheProgramsSchemes) {
  const std::string schemes = Subsection(ReadPage(), "Colour schemes");
  ASSERT_FALSE(schemes.empty()) << "no \"Colour schemes\" subsection in " CHAOSPLANE_WINDOW_MANUAL;
  const std::set<std::string> expected(chaosplane::SchemeNames.begin(),
                                       chaosplane::SchemeNames.end());
  EXPECT_EQ(QuotedTexts(schemes), expected);
}

}  // namespace
