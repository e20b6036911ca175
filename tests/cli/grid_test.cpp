// SPDX-License-Identifier: MIT
// The hit-count files: NumPy and CSV layouts, in image order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <sstream>

#include "cli/grid_writer.h"
#include "plane_outputs.h"
#include "program_runner.h"
#include "scratch_directory.h"

namespace chaosplane::cli::testing {
using namespace chaosplane::testing;

namespace {

using Rows = std::vector<std::vector<std::int64_t>>;

// The header keeps the dictionary text that follows the ten-byte preamble, and dataOffset is where
// the values begin; rows stays empty when the file has the wrong size, so later size checks fail
// instead of reading past the end.
struct NpyFile {
  std::string header;
  std::size_t dataOffset = 0;
  Rows rows;  // rows[y][x]
};

// Builds the value lowest byte first. Going through unsigned char stops bytes above 0x7F from
// sign-extending. For example, the bytes 01 02 00 00 give 513.
std::uint32_t LittleEndianAt(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return value;
}

// Reads a version 1.0 file of 500 x 500 little-endian int32 values.
NpyFile ReadNpy(const std::string& bytes) {
  NpyFile file;
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x93NUMPY\x01\x00", 8));
  // The header length is a 16-bit little-endian count at bytes 8 and 9. For example, 0x76 then
  // 0x00 give 118, which puts the data at 10 + 118 = 128.
  const std::size_t headerLength =
      static_cast<unsigned char>(bytes[8]) +
      static_cast<std::size_t>(static_cast<unsigned char>(bytes[9])) * 256;
  file.header = bytes.substr(10, headerLength);
  file.dataOffset = 10 + headerLength;
  // The data must be exactly 500 × 500 values of four bytes each, 1,000,000 bytes after the
  // header. A short or long file returns with no rows.
  EXPECT_EQ(bytes.size(), file.dataOffset + 500 * 500 * 4);
  if (bytes.size() != file.dataOffset + 500 * 500 * 4) {
    return file;
  }
  file.rows.assign(500, std::vector<std::int64_t>(500));
  for (std::size_t y = 0; y < 500; ++y) {
    for (std::size_t x = 0; x < 500; ++x) {
      // The value at (y × 500 + x) × 4 makes y the outer index. Casting back to int32 turns the
      // assembled unsigned value into a negative one where the file stores one, such as the -5
      // corner.
      file.rows[y][x] =
          static_cast<std::int32_t>(LittleEndianAt(bytes, file.dataOffset + (y * 500 + x) * 4));
    }
  }
  return file;
}

// Reads lines of comma-separated integers, checking each line ends in '\n'.
Rows ReadCsv(const std::string& text) {
  Rows rows;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    EXPECT_NE(end, std::string::npos) << "last line has no line end";
    // A final line with no '\n' is reported and stops the reading, so its fields are never parsed.
    if (end == std::string::npos) {
      break;
    }
    std::vector<std::int64_t> row;
    std::stringstream line(text.substr(start, end - start));
    std::string field;
    while (std::getline(line, field, ',')) {
      std::size_t used = 0;
      // used counts the characters stoll consumed. A field such as "12x" gives 2 against a size of
      // 3, which the next check reports.
      row.push_back(std::stoll(field, &used));
      EXPECT_EQ(used, field.size()) << field;
    }
    rows.push_back(std::move(row));
    start = end + 1;
  }
  return rows;
}

// A grid whose every cell tells where it is: Hits[x][y] = 1000 x + y, with
// the largest and a negative count in two corners.
std::unique_ptr<HitGrid> LabelledGrid() {
  auto hits = std::make_unique<HitGrid>();
  for (std::size_t x = 0; x < 500; ++x) {
    for (std::size_t y = 0; y < 500; ++y) {
      (*hits)[x][y] = static_cast<std::int32_t>(1000 * x + y);
    }
  }
  (*hits)[499][0] = CounterLimit;
  (*hits)[0][499] = -5;
  return hits;
}

void ExpectLabelledRows(const Rows& rows) {
  ASSERT_EQ(rows.size(), 500U);
  for (std::size_t y = 0; y < 500; ++y) {
    ASSERT_EQ(rows[y].size(), 500U) << "row " << y;
    for (std::size_t x = 0; x < 500; ++x) {
      const auto column = static_cast<std::int64_t>(x);
      const auto row = static_cast<std::int64_t>(y);
      // Row y, column x should hold 1000 × x + y. For example, row 2, column 3 holds 3002.
      std::int64_t expected = 1000 * column + row;
      if (x == 499 && y == 0) {
        expected = CounterLimit;
      } else if (x == 0 && y == 499) {
        expected = -5;
      }
      ASSERT_EQ(rows[y][x], expected) << "row " << y << ", column " << x;
    }
  }
}

TEST(GridFileTest, NpyHoldsRowYThenColumnXAfterAnAlignedHeader) {
  const NpyFile file = ReadNpy(EncodeNpy(*LabelledGrid()));
  EXPECT_TRUE(
      file.header.starts_with("{'descr': '<i4', 'fortran_order': False, 'shape': (500, 500), }"));
  EXPECT_TRUE(file.header.ends_with("\n"));
  // From offset 65 to the final newline the header holds only spaces.
  EXPECT_EQ(file.header.find_first_not_of(' ', 65), file.header.size() - 1);
  // The padding must bring the data to a multiple of 64 bytes, for example 128.
  EXPECT_EQ(file.dataOffset % 64, 0U);
  ExpectLabelledRows(file.rows);
}

TEST(GridFileTest, CsvHoldsRowYThenColumnX) {
  ExpectLabelledRows(ReadCsv(EncodeCsv(*LabelledGrid())));
}

std::int64_t Largest(const Rows& rows) {
  // Starting at 0 means a grid with no positive count reports 0.
  std::int64_t largest = 0;
  for (const auto& row : rows) {
    largest = std::max(largest, *std::max_element(row.begin(), row.end()));
  }
  return largest;
}

std::int64_t Total(const Rows& rows) {
  std::int64_t total = 0;
  for (const auto& row : rows) {
    // The running total is 64-bit and passes from row to row, so the sum covers the whole grid.
    total = std::accumulate(row.begin(), row.end(), total);
  }
  return total;
}

// A single vertex draws nearly every landing into its own cell: the large
// count must stand at row 400, column 10 of both files.
TEST(GridFileTest, SingleVertexCountStandsAtRowYColumnX) {
  const ScratchDirectory directory;
  const ProgramResult result =
      RunProgram({"--vertex", "10,400", "--grid", "counts.npy"}, directory.Path());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  ASSERT_EQ(RunProgram({"--vertex", "10,400", "--grid", "counts.csv"}, directory.Path()).exitCode,
            0);

  const Rows npy = ReadNpy(ReadFile(directory.File("counts.npy"))).rows;
  const Rows csv = ReadCsv(ReadFile(directory.File("counts.csv")));
  ASSERT_EQ(npy.size(), 500U);
  // Both layouts must carry the same counts in the same order.
  EXPECT_EQ(csv, npy);
  // Index [400][10] is row y = 400, column x = 10. The vertex's cell is found there only if rows
  // run along y.
  const std::int64_t count = npy[400][10];
  EXPECT_GT(count, 89000);
  EXPECT_EQ(count, Largest(npy));
  EXPECT_NE(result.out.find("\"max_hits\":" + std::to_string(count) + ","), std::string::npos)
      << result.out;
  // The vertex lies in the plane, so every one of the 90,001 moving steps lands.
  EXPECT_EQ(Total(npy), 90001);
}

}  // namespace
}  // namespace chaosplane::cli::testing
