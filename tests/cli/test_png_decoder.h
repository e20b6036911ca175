// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace chaosplane::cli::testing {

// A PNG file as libpng decodes it.
struct DecodedPng {
  bool ok = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bitDepth = 0;
  int colorType = 0;
  std::vector<std::uint8_t> pixels;  // rows of red, green, blue bytes
  std::map<std::string, std::string> texts;
};

DecodedPng DecodePng(const std::string& bytes);

}  // namespace chaosplane::cli::testing
