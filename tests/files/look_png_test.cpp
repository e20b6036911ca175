// SPDX-License-Identifier: MIT
// The palette look's pictures as PNG files: 16 bits a channel come back
// sample for sample through libpng, big-endian as PNG stores them, with their
// text chunks; 8 bits are the plain 8-bit file of the same bytes.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/png_reader.h"
#include "files/png_writer.h"

namespace chaosplane::files {
namespace {

// A PNG file read with libpng as it is stored, without conversion.
struct RawPng {
  // These are the header fields as stored, with each row's raw bytes and each text chunk as a key
  // and text pair.
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  std::vector<std::vector<std::uint8_t>> rows;
  std::vector<std::pair<std::string, std::string>> texts;
};

// The bytes being read and the offset reached so far.
struct MemoryInput {
  const std::string* bytes;
  std::size_t at;
};

// A libpng read callback. png_error jumps back to ReadRawInto's setjmp, so a file that ends early
// makes it return false.
void ReadFromMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
  if (input->at + length > input->bytes->size()) {
    png_error(png, "the file ends early");
  }
  std::memcpy(data, input->bytes->data() + input->at, length);
  input->at += length;
}

// setjmp sits in the function that makes the libpng calls, so its frame is still live when an
// error jumps back. No transforms are set, so each row keeps its stored bytes, big-endian at 16
// bits.
bool ReadRawInto(png_structp png, png_infop info, MemoryInput& input, RawPng& raw) {
  if (setjmp(png_jmpbuf(png)) != 0) {
    return false;
  }
  png_set_read_fn(png, &input, ReadFromMemory);
  png_read_info(png, info);
  png_get_IHDR(png, info, &raw.width, &raw.height, &raw.bitDepth, &raw.colorType, nullptr, nullptr,
               nullptr);
  raw.rows.assign(raw.height, std::vector<std::uint8_t>(png_get_rowbytes(png, info)));
  for (auto& row : raw.rows) {
    png_read_row(png, row.data(), nullptr);
  }
  // Texts are gathered after png_read_end, so chunks stored after the image data are included.
  png_read_end(png, info);
  png_textp texts = nullptr;
  const int count = png_get_text(png, info, &texts, nullptr);
  for (int i = 0; i < count; ++i) {
    raw.texts.emplace_back(texts[i].key, texts[i].text);
  }
  return true;
}

// The libpng structs are freed on both success and failure. A failure is recorded, but whatever
// was read is still returned.
RawPng ReadRaw(const std::string& bytes) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  MemoryInput input{&bytes, 0};
  RawPng raw;
  const bool read = ReadRawInto(png, info, input, raw);
  png_destroy_read_struct(&png, &info, nullptr);
  EXPECT_TRUE(read);
  return raw;
}

// Samples whose high and low bytes differ, from 0 to 65535.
LookPicture Picture16(std::int32_t side) {
  // Sample values vary from one sample to the next. The first two are set to 0 and 65535 so both
  // ends appear.
  LookPicture picture{side, 16, {}};
  for (std::int32_t i = 0; i < side * side * 3; ++i) {
    picture.rgb.push_back(static_cast<std::uint16_t>((i * 40503 + 1) % 65536));
  }
  picture.rgb[0] = 0;
  picture.rgb[1] = 65535;
  return picture;
}

const std::vector<PngText> Texts = {{"palette", "viridis"}, {"tone", "eq-hist", true, true}};

// At 37 pixels a row, each row is 37 * 6 bytes: three channels of two bytes. Each sample is
// rebuilt as high * 256 + low.
TEST(LookPngTest, SixteenBitSamplesComeBackAsWritten) {
  const LookPicture picture = Picture16(37);
  const EncodedPng png = EncodePng(picture, Texts);
  ASSERT_EQ(png.error, "");
  const RawPng raw = ReadRaw(png.bytes);
  ASSERT_EQ(raw.width, 37U);
  ASSERT_EQ(raw.height, 37U);
  EXPECT_EQ(raw.bitDepth, 16);
  EXPECT_EQ(raw.colorType, PNG_COLOR_TYPE_RGB);
  std::size_t mismatches = 0;
  for (std::size_t y = 0; y < raw.rows.size(); ++y) {
    ASSERT_EQ(raw.rows[y].size(), 37U * 6);
    for (std::size_t i = 0; i < 37 * 3; ++i) {
      const unsigned sample = raw.rows[y][2 * i] * 256U + raw.rows[y][2 * i + 1];
      mismatches += sample != picture.rgb[y * 37 * 3 + i] ? 1U : 0U;
    }
  }
  EXPECT_EQ(mismatches, 0U);
  EXPECT_EQ(raw.texts, (std::vector<std::pair<std::string, std::string>>{{"palette", "viridis"},
                                                                         {"tone", "eq-hist"}}));
  // The programs' own reader takes the file, so a replay can read its texts.
  const PngReadResult read = ReadPng(png.bytes);
  ASSERT_TRUE(read.picture) << read.error;
  EXPECT_EQ(read.picture->texts, Texts);
}

TEST(LookPngTest, EightBitsAreThePlainFileOfTheSameBytes) {
  // 5 x 5 pixels of three channels give 75 values, all below 256.
  LookPicture picture{5, 8, {}};
  for (std::int32_t i = 0; i < 75; ++i) {
    picture.rgb.push_back(static_cast<std::uint16_t>((i * 53) % 256));
  }
  const EncodedPng look = EncodePng(picture, Texts);
  // The plain encoder fills each 15-byte row from the same values, so the two files must match
  // byte for byte.
  const EncodedPng plain = EncodePng(
      5, 5,
      [&picture](std::int32_t y, std::span<std::uint8_t> row) {
        for (std::size_t i = 0; i < row.size(); ++i) {
          row[i] = static_cast<std::uint8_t>(picture.rgb[static_cast<std::size_t>(y) * 15 + i]);
        }
      },
      Texts);
  ASSERT_EQ(look.error, "");
  EXPECT_EQ(look.bytes, plain.bytes);
  EXPECT_EQ(ReadRaw(look.bytes).bitDepth, 8);
}

// The checks come in order: depth first, then values above 255 at 8 bits (Picture16 holds 65535),
// then a count one short of side * side * 3. A refusal returns no bytes.
TEST(LookPngTest, RefusesWhatItCannotWrite) {
  LookPicture picture = Picture16(4);
  picture.depth = 12;
  EXPECT_EQ(EncodePng(picture, {}).error, "PNG encoding failed: the depth is 12 bits, not 8 or 16");
  picture.depth = 8;
  EXPECT_EQ(EncodePng(picture, {}).error,
            "PNG encoding failed: an 8-bit picture holds a value above 255");
  picture.depth = 16;
  picture.rgb.pop_back();
  EXPECT_EQ(EncodePng(picture, {}).error,
            "PNG encoding failed: the picture does not hold side x side x 3 values");
  EXPECT_TRUE(EncodePng(picture, {}).bytes.empty());
}

}  // namespace
}  // namespace chaosplane::files
