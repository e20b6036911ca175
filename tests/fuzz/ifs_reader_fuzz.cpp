// SPDX-License-Identifier: MIT
// Arbitrary text for the .ifs reader. Besides crashes and undefined
// behaviour, it stops on an outcome that breaks the reader's promises: a
// refusal is one non-empty line, and an entry that can be drawn holds 1 to
// 100 maps of finite numbers with probabilities from 0 to 1.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "files/ifs_file.h"

namespace {

void Require(bool holds, const char* promise) {
  if (!holds) {
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
  }
}

void CheckLine(const std::string& text) {
  Require(!text.empty(), "a refusal has a reason");
  Require(text.find('\n') == std::string::npos, "the reason is one line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const chaosplane::files::IfsContent content = chaosplane::files::ParseIfs(text);
  if (!content.error.empty()) {
    CheckLine(content.error);
    Require(content.entries.empty(), "a refused text has no entries");
  }
  for (const auto& entry : content.entries) {
    Require(!entry.name.empty(), "an entry has a name");
    if (!entry.fault.empty() || entry.threeD) {
      CheckLine(entry.fault);
      Require(entry.maps.empty(), "an entry with a fault has no maps");
      continue;
    }
    Require(!entry.maps.empty() && entry.maps.size() <= chaosplane::files::MaxIfsMaps,
            "1 to 100 maps");
    for (const auto& map : entry.maps) {
      for (const double number : map.coefficients) {
        Require(std::isfinite(number), "finite coefficients");
      }
      Require(map.probability >= 0.0 && map.probability <= 1.0, "a probability from 0 to 1");
    }
  }
  const auto read = chaosplane::files::FindIfsEntry(text, "fuzz.ifs", std::nullopt);
  Require(read.entry.has_value() != !read.error.empty(), "an entry or a refusal");
  if (!read.entry) {
    CheckLine(read.error);
  }
  return 0;
}
