// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chaosplane::files {

// Largest .ifs file read at all, and most maps one entry may hold.
inline constexpr std::size_t MaxIfsBytes = std::size_t{16} * 1024 * 1024;
inline constexpr std::size_t MaxIfsMaps = 100;
// Numbers of one map of a 2-D entry: a b c d e f p.
inline constexpr std::size_t IfsNumbersPerMap = 7;

// One affine map of an entry, in Fractint's order: the point (x, y) goes to
// (a x + b y + e, c x + d y + f); p is its probability.
struct IfsMap {
  std::array<double, 6> coefficients{};  // a b c d e f
  double probability = 0.0;
  friend bool operator==(const IfsMap&, const IfsMap&) = default;
};

// One entry of a file, as the file holds it. An entry that cannot be drawn
// (a 3-D one, or one whose numbers are wrong) has a fault, one line saying
// why (naming the line where that is one number's fault); its maps are then
// empty.
struct IfsEntry {
  std::string name;
  std::int32_t line = 0;  // of its name, from 1
  bool threeD = false;
  std::vector<IfsMap> maps;
  std::string fault;
};

// All entries of a file's text in order, or the error (one line naming the
// line) that keeps the text from being split into entries: text outside an
// entry that is not an entry's "name {", a "{" without a name, or an entry
// without its "}".
struct IfsContent {
  std::vector<IfsEntry> entries;
  std::string error;
};

// Splits the text of a Fractint .ifs file into its entries: "name {" on one
// line, numbers separated by blanks, tabs, commas or line breaks, ";" comments
// to the end of the line, the entry ended by "}". A 2-D entry holds 7 numbers
// a map (a b c d e f p), at most MaxIfsMaps maps, every number finite and
// each p from 0 to 1; "name (3D) {" marks a 3-D entry, which is listed but
// never drawn.
IfsContent ParseIfs(std::string_view text);

// The entry of an .ifs file that a program draws: the one named (compared
// without regard to case), or the file's first entry; or the one-line
// refusal naming the file, the entry and the line. The file is refused
// when it is not a regular file or is larger than MaxIfsBytes.
struct IfsRead {
  std::optional<IfsEntry> entry;
  std::string error;
};
IfsRead ReadIfsEntry(const std::string& path, const std::optional<std::string>& name);

// The same for text already read; path only names the file in messages.
IfsRead FindIfsEntry(std::string_view text, const std::string& path,
                     const std::optional<std::string>& name);

// The names of a file's entries with their numbers of maps, one a line:
// "fern 4", a 3-D entry as "3dfern 3-D" and another that cannot be drawn as
// "name refused: <why>"; or the file's one-line error.
struct IfsListing {
  std::optional<std::string> text;
  std::string error;
};
IfsListing ListIfsFile(const std::string& path);

}  // namespace chaosplane::files
