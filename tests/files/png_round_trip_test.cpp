// SPDX-License-Identifier: MIT
// Pictures and text chunks written by the encoder come back from the reader
// unchanged, whatever their size and chunk kind.
#include <gtest/gtest.h>

#include <new>
#include <ostream>
#include <stdexcept>

#include "files/png_reader.h"
#include "files/png_writer.h"

namespace chaosplane::files {
namespace {

// A pattern whose channels all differ, so swapped or shifted bytes show.
std::uint8_t PatternByte(std::int32_t x, std::int32_t y, std::int32_t channel) {
  // The multipliers differ per axis and per channel, so a swapped channel or a shifted row gives a
  // different byte. For x = 1, y = 2, channel 0 gives 7 + 26 = 33 and channel 1 gives 134. The
  // mask wraps larger sums into a byte.
  return static_cast<std::uint8_t>((x * 7 + y * 13 + channel * 101) & 0xFF);
}

// Fills one row of interleaved RGB bytes as EncodePng's row source. Byte at belongs to pixel at /
// 3 and channel at % 3, so byte 4 is pixel 1, green.
void FillPattern(std::int32_t y, std::span<std::uint8_t> row) {
  for (std::size_t at = 0; at < row.size(); ++at) {
    const auto x = static_cast<std::int32_t>(at / 3);
    const auto channel = static_cast<std::int32_t>(at % 3);
    row[at] = PatternByte(x, y, channel);
  }
}

struct SizeCase {
  std::int32_t width;
  std::int32_t height;
};

class PngSizeTest : public ::testing::TestWithParam<SizeCase> {};

// Encodes from the row source with no texts, reads the result back, and checks each byte at index
// (y * width + x) * 3 + channel.
TEST_P(PngSizeTest, RowsComeBackAsWritten) {
  const auto [width, height] = GetParam();
  const EncodedPng png = EncodePng(width, height, FillPattern, {});
  ASSERT_EQ(png.error, "");
  const PngReadResult read = ReadPng(png.bytes);
  ASSERT_TRUE(read.picture) << read.error;
  const DecodedPicture& picture = *read.picture;
  ASSERT_EQ(picture.width, width);
  ASSERT_EQ(picture.height, height);
  const auto columns = static_cast<std::size_t>(width);
  ASSERT_EQ(picture.rgb.size(), columns * static_cast<std::size_t>(height) * 3);
  // Counts mismatches instead of asserting per byte, so a bad 8192-wide picture gives one failure,
  // not thousands.
  std::size_t mismatches = 0;
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      for (std::int32_t channel = 0; channel < 3; ++channel) {
        const std::size_t at =
            (static_cast<std::size_t>(y) * columns + static_cast<std::size_t>(x)) * 3 +
            static_cast<std::size_t>(channel);
        mismatches += picture.rgb[at] != PatternByte(x, y, channel) ? 1U : 0U;
      }
    }
  }
  EXPECT_EQ(mismatches, 0U);
}

// The sizes cover a single pixel, a tall narrow picture and the widest allowed side.
INSTANTIATE_TEST_SUITE_P(Sizes, PngSizeTest,
                         ::testing::Values(SizeCase{1, 1}, SizeCase{500, 500}, SizeCase{3, 700},
                                           SizeCase{MaxPngSide, 2}));

// A side of 0, a negative side and one past MaxPngSide are each refused with no bytes and a reason
// naming the 1 to 8192 range.
TEST(PngWriterTest, RefusesSidesOutsideTheLimits) {
  for (const auto& [width, height] :
       {SizeCase{0, 5}, SizeCase{5, 0}, SizeCase{-1, 5}, SizeCase{MaxPngSide + 1, 1}}) {
    const EncodedPng png = EncodePng(width, height, FillPattern, {});
    EXPECT_TRUE(png.bytes.empty());
    EXPECT_NE(png.error.find("each side must be 1 to 8192"), std::string::npos) << png.error;
  }
}

// A std::exception thrown by the row source ends the encoding with no bytes. Its what() text
// becomes the reason, after 'PNG encoding failed: '.
TEST(PngWriterTest, ErrorOfTheRowSourceIsReported) {
  const EncodedPng png = EncodePng(4, 4,
                                   [](std::int32_t y, std::span<std::uint8_t>) {
                                     if (y == 2) {
                                       throw std::runtime_error("row 2 is missing");
                                     }
                                   },
                                   {});
  EXPECT_TRUE(png.bytes.empty());
  EXPECT_EQ(png.error, "PNG encoding failed: row 2 is missing");
}

// The sink returns true on its first call and false on its second. The encoder must make no third
// call and must return a nonempty error.
TEST(PngWriterTest, RefusingSinkStopsTheEncoder) {
  std::size_t calls = 0;
  const std::string error =
      WritePng(100, 100, FillPattern, {}, [&calls](std::string_view) { return ++calls < 2; });
  EXPECT_EQ(calls, 2U);
  EXPECT_NE(error, "");
}

// A sink that throws on its second piece: the throw must stop at the
// encoder's edge, never unwind through libpng, and come back as the reason.
struct ThrowingSinkCase {
  const char* name;
  void (*thrower)();
  const char* error;
};

// Named by its name alone, so that the test's name stays the same run to run.
void PrintTo(const ThrowingSinkCase& thrown, std::ostream* out) { *out << thrown.name; }

class PngThrowingSinkTest : public ::testing::TestWithParam<ThrowingSinkCase> {};

// The second piece throws. The count must stay at 2, so the encoder stops at the throw, and the
// returned string must be the case's reason.
TEST_P(PngThrowingSinkTest, IsReportedAsTheReason) {
  std::size_t calls = 0;
  const std::string error = WritePng(100, 100, FillPattern, {}, [&](std::string_view) {
    if (++calls == 2) {
      GetParam().thrower();
    }
    return true;
  });
  EXPECT_EQ(calls, 2U);
  EXPECT_EQ(error, GetParam().error);
}

// std::bad_alloc gets its own wording, and other std::exception types add their what() text. A
// thrown non-exception, such as an int, gets a fixed reason.
INSTANTIATE_TEST_SUITE_P(
    Throws, PngThrowingSinkTest,
    ::testing::Values(
        ThrowingSinkCase{"OutOfMemory", [] { throw std::bad_alloc(); },
                         "out of memory: no room for the PNG encoding"},
        ThrowingSinkCase{"StandardError", [] { throw std::runtime_error("the disk is gone"); },
                         "PNG encoding failed: the disk is gone"},
        ThrowingSinkCase{"LengthError", [] { throw std::length_error("too long"); },
                         "PNG encoding failed: too long"},
        ThrowingSinkCase{"OtherThrow", [] { throw 7; }, "PNG encoding failed: the output failed"}),
    [](const ::testing::TestParamInfo<ThrowingSinkCase>& param) { return param.param.name; });

// A row source that throws something other than a std::exception gets a fixed reason naming the
// rows.
TEST(PngWriterTest, OtherThrowOfTheRowSourceIsReported) {
  const EncodedPng png =
      EncodePng(4, 4, [](std::int32_t, std::span<std::uint8_t>) { throw 7; }, {});
  EXPECT_TRUE(png.bytes.empty());
  EXPECT_EQ(png.error, "PNG encoding failed: the picture's rows failed");
}

// One text of each kind, by the flags UTF-8 then compressed: plain Latin-1, compressed Latin-1,
// compressed UTF-8 and uncompressed UTF-8. They must come back equal and in the same order.
TEST(PngTextTest, EveryChunkKindComesBackInOrder) {
  const std::string utf8 =
      "Gr\xC3\xBC\xC3\x9F"
      "e \xE2\x86\x92 {\"a\": [1, 2]}";
  const std::vector<PngText> texts{
      {"Title", "plain Latin-1", false, false},
      {"Comment", std::string(5000, 'z'), false, true},
      {"chaosplane-recipe", utf8, true, true},
      {"Note", utf8, true, false},
  };
  const EncodedPng png = EncodePng(ImageSurface(White), texts);
  ASSERT_EQ(png.error, "");
  const PngReadResult read = ReadPng(png.bytes);
  ASSERT_TRUE(read.picture) << read.error;
  EXPECT_EQ(read.picture->texts, texts);
  // FindPngText returns the text stored under a keyword, and nullopt when no chunk has that
  // keyword.
  EXPECT_EQ(FindPngText(read.picture->texts, "Note"), utf8);
  EXPECT_EQ(FindPngText(read.picture->texts, "Missing"), std::nullopt);
  // Compression takes effect: 5,000 equal letters take far less room.
  EXPECT_LT(png.bytes.size(), std::size_t{3000});
}

// Pixel 499 of row 0 is the last pixel of the first row of the 500-wide surface, at bytes 1497 to
// 1499. Its channels must come out in the order given to MakeColor.
TEST(PngTextTest, SurfaceColoursAreWrittenAsRedGreenBlue) {
  ImageSurface surface(MakeColor(1, 2, 3));
  surface.SetPixel(499, 0, MakeColor(200, 100, 50));
  const PngReadResult read = ReadPng(EncodePng(surface, {}).bytes);
  ASSERT_TRUE(read.picture) << read.error;
  const auto& rgb = read.picture->rgb;
  EXPECT_EQ((std::vector<std::uint8_t>(rgb.begin(), rgb.begin() + 3)),
            (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ((std::vector<std::uint8_t>(rgb.begin() + 499 * 3, rgb.begin() + 500 * 3)),
            (std::vector<std::uint8_t>{200, 100, 50}));
}

}  // namespace
}  // namespace chaosplane::files
