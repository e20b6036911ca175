// SPDX-License-Identifier: MIT
// The reader takes PNG files from outside: it converts every format to RGB
// and refuses damaged or oversized files with a clear reason.
#include "files/png_reader.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <functional>

#include "case_name.h"
#include "files/png_writer.h"

namespace chaosplane::files {
namespace {

// A chunk of a PNG file: where its length field starts, its type and data size.
struct ChunkPlace {
  // Offset of the chunk's 4-byte length field; the type follows at at + 4, the data at at + 8 and
  // the CRC at at + 8 + length.
  std::size_t at;
  std::string type;
  std::size_t length;
};

// PNG stores lengths, sizes and CRCs as 4-byte big-endian numbers. Each byte is cast to unsigned
// first, so values of 128 and up don't sign-extend into the result.
std::uint32_t ReadBigEndian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = value << 8U | static_cast<std::uint8_t>(bytes[at + i]);
  }
  return value;
}

// Writes the high byte first: for i = 0 the shift is 24, and for i = 3 it is 0.
void WriteBigEndian(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<char>((value >> (24U - 8U * i)) & 0xFFU);
  }
}

// Walks the chunk list from offset 8, past the PNG signature. Each step skips length + 12 bytes
// (length, type and CRC fields) and returns the first chunk of the given type. The loop stops
// before any chunk whose 12 fixed bytes would run past the end.
ChunkPlace FindChunk(const std::string& bytes, const std::string& type) {
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const std::size_t length = ReadBigEndian(bytes, at);
    if (bytes.compare(at + 4, 4, type) == 0) {
      return {at, type, length};
    }
    at += length + 12;
  }
  // A missing chunk fails the current test but lets it go on with an empty place at offset 0.
  ADD_FAILURE() << "no " << type << " chunk";
  return {0, type, 0};
}

// Recomputes the checksum of a chunk whose data was changed on purpose.
void FixChecksum(std::string& bytes, const ChunkPlace& chunk) {
  // The CRC covers the type and the data, length + 4 bytes starting at at + 4, and is stored right
  // after the data.
  const auto* start = reinterpret_cast<const Bytef*>(bytes.data() + chunk.at + 4);
  const auto crc = static_cast<std::uint32_t>(crc32(0, start, static_cast<uInt>(chunk.length + 4)));
  WriteBigEndian(bytes, chunk.at + 8 + chunk.length, crc);
}

// A 500 x 500 picture of one colour, with a Title text and a compressed 300-byte Comment. The
// damage cases find its tEXt, zTXt and IDAT chunks, so they rely on both texts being written.
std::string SmallPicture() {
  ImageSurface surface(MakeColor(10, 20, 30));
  return EncodePng(surface, {{"Title", "small", false, false},
                             {"Comment", std::string(300, 'c'), false, true}})
      .bytes;
}

struct DamageCase {
  std::string name;
  std::function<std::string()> file;
  std::string error;  // how the one-line reason starts (the rest is zlib's wording)
};

void PrintTo(const DamageCase& damage, std::ostream* out) { *out << damage.name; }

class PngDamageTest : public ::testing::TestWithParam<DamageCase> {};

// Only the start of the reason is compared, since the rest is zlib's or libpng's wording. The
// whole reason must still fit on one line.
TEST_P(PngDamageTest, IsRefusedWithItsReason) {
  const PngReadResult read = ReadPng(GetParam().file());
  EXPECT_FALSE(read.picture);
  EXPECT_EQ(read.error.substr(0, GetParam().error.size()), GetParam().error) << read.error;
  EXPECT_EQ(read.error.find('\n'), std::string::npos);
}

// Keeps the first keep bytes of the small picture. A keep of 8 leaves only the signature, and size
// - 12 drops just the IEND chunk, which holds no data.
std::string Truncated(std::size_t keep) { return SmallPicture().substr(0, keep); }

// XORs one data byte with 0x55 and leaves the CRC stale, so the file fails on its checksum. Offset
// 7 in tEXt lands in 'small', after 'Title' and its zero byte.
std::string WithFlippedByte(const std::string& type, std::size_t offset) {
  std::string bytes = SmallPicture();
  const ChunkPlace chunk = FindChunk(bytes, type);
  bytes[chunk.at + 8 + offset] = static_cast<char>(bytes[chunk.at + 8 + offset] ^ 0x55);
  return bytes;
}

// Flips the lowest bit of the first CRC byte and leaves the data intact.
std::string WithBadChecksum(const std::string& type) {
  std::string bytes = SmallPicture();
  const ChunkPlace chunk = FindChunk(bytes, type);
  bytes[chunk.at + 8 + chunk.length] = static_cast<char>(bytes[chunk.at + 8 + chunk.length] ^ 1);
  return bytes;
}

// Changes a data byte and then recomputes the CRC, so the damage gets past the checksum and must
// be found in the content. For zTXt, offset 12 is past 'Comment', its zero byte and the method
// byte, inside the compressed text.
std::string WithChangedData(const std::string& type, std::size_t offset) {
  std::string bytes = WithFlippedByte(type, offset);
  FixChecksum(bytes, FindChunk(bytes, type));
  return bytes;
}

// Rewrites width and height, the first two fields of the IHDR data, and gives them a valid CRC, so
// only the size checks can refuse the file.
std::string WithSize(std::uint32_t width, std::uint32_t height) {
  std::string bytes = SmallPicture();
  const ChunkPlace header = FindChunk(bytes, "IHDR");
  WriteBigEndian(bytes, header.at + 8, width);
  WriteBigEndian(bytes, header.at + 12, height);
  FixChecksum(bytes, header);
  return bytes;
}

// The default limit is 8192 a side, so 8193 wide is over it. A zero width is refused by libpng's
// own IHDR check, with libpng's wording. A height of 2000000000 is refused with the reader's own
// size message.
INSTANTIATE_TEST_SUITE_P(
    Files, PngDamageTest,
    ::testing::Values(
        DamageCase{"Empty", [] { return std::string(); }, "not a PNG file"},
        DamageCase{"Gif", [] { return std::string("GIF89a\x01\x00\x01\x00", 10); },
                   "not a PNG file"},
        DamageCase{"JsonText", [] { return std::string("{\"format\": \"chaosplane-recipe\"}"); },
                   "not a PNG file"},
        DamageCase{"SignatureOnly", [] { return Truncated(8); },
                   "the PNG file ends early (it is truncated)"},
        DamageCase{"HalfFile", [] { return Truncated(SmallPicture().size() / 2); },
                   "the PNG file ends early (it is truncated)"},
        DamageCase{"NoEnd", [] { return Truncated(SmallPicture().size() - 12); },
                   "the PNG file ends early (it is truncated)"},
        DamageCase{"PixelChecksum", [] { return WithBadChecksum("IDAT"); },
                   "the PNG file is damaged: IDAT: CRC error"},
        DamageCase{"TextChecksum", [] { return WithFlippedByte("tEXt", 7); },
                   "the PNG file is damaged: tEXt: CRC error"},
        DamageCase{"PixelDataUnderBadChecksum", [] { return WithFlippedByte("IDAT", 5); },
                   "the PNG file is damaged: IDAT: "},
        DamageCase{"CompressedTextContent", [] { return WithChangedData("zTXt", 12); },
                   "the PNG file is damaged: zTXt: "},
        DamageCase{"PixelContent", [] { return WithChangedData("IDAT", 20); },
                   "the PNG file is damaged: "},
        DamageCase{"ZeroWidth", [] { return WithSize(0, 500); },
                   "the PNG file is damaged: Invalid IHDR data"},
        DamageCase{"TooWide", [] { return WithSize(8193, 10); },
                   "the picture is 8193 x 10 pixels, larger than the 8192 x 8192 that can be read"},
        DamageCase{"TooHigh", [] { return WithSize(500, 2000000000); },
                   "the picture is 500 x 2000000000 pixels, larger than the 8192 x 8192 that can "
                   "be read"}),
    chaosplane::testing::CaseName());

// The second argument lowers the largest side that is read: the 500 x 500 small picture fails at
// 499 and passes at 500.
TEST(PngReaderTest, SizeLimitCanBeLowered) {
  const PngReadResult read = ReadPng(SmallPicture(), 499);
  EXPECT_FALSE(read.picture);
  EXPECT_EQ(read.error,
            "the picture is 500 x 500 pixels, larger than the 499 x 499 that can be read");
  EXPECT_TRUE(ReadPng(SmallPicture(), 500).picture);
}

// A 2 x 2 file in one of libpng's simplified formats, from the given samples.
std::string WriteSimplified(png_uint_32 format, const std::vector<std::uint8_t>& samples,
                            const std::vector<std::uint8_t>& colormap = {},
                            png_uint_32 colormapEntries = 0) {
  // Uses libpng's simplified API. The first call sizes the buffer for these samples, and the
  // second writes into it and sets size to the bytes written, which the string is then cut to. A
  // row stride of 0 lets libpng take the row width from the width and format. The colour map is
  // passed only when one is given.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 2;
  image.format = format;
  image.colormap_entries = colormapEntries;
  png_alloc_size_t size = 0;
  const void* colors = colormap.empty() ? nullptr : colormap.data();
  EXPECT_NE(png_image_write_get_memory_size(image, size, 0, samples.data(), 0, colors), 0)
      << image.message;
  std::string bytes(size, '\0');
  EXPECT_NE(png_image_write_to_memory(&image, bytes.data(), &size, 0, samples.data(), 0, colors), 0)
      << image.message;
  bytes.resize(size);
  return bytes;
}

struct FormatCase {
  std::string name;
  std::string file;
  std::vector<std::uint8_t> rgb;
};

void PrintTo(const FormatCase& format, std::ostream* out) { *out << format.name; }

class PngFormatTest : public ::testing::TestWithParam<FormatCase> {};

// Every format must come back as 2 x 2 RGB, three bytes a pixel, row after row.
TEST_P(PngFormatTest, IsReadAsRgb) {
  const PngReadResult read = ReadPng(GetParam().file);
  ASSERT_TRUE(read.picture) << read.error;
  EXPECT_EQ(read.picture->width, 2);
  EXPECT_EQ(read.picture->height, 2);
  EXPECT_EQ(read.picture->rgb, GetParam().rgb);
}

// Expands gray levels to RGB by repeating each level in all three channels, so 85 becomes 85 85
// 85.
std::vector<std::uint8_t> Gray(std::initializer_list<std::uint8_t> levels) {
  std::vector<std::uint8_t> rgb;
  for (const std::uint8_t level : levels) {
    for (int channel = 0; channel < 3; ++channel) {
      rgb.push_back(level);
    }
  }
  return rgb;
}

// In the alpha cases the alpha values (0, 9, 128, 200 and the rest) leave the colours unchanged,
// so alpha is dropped, not blended. The palette case maps the indexes 0 1 1 0 through the entries
// 200 0 0 and 0 0 250.
INSTANTIATE_TEST_SUITE_P(
    Formats, PngFormatTest,
    ::testing::Values(FormatCase{"Gray", WriteSimplified(PNG_FORMAT_GRAY, {0, 85, 170, 255}),
                                 Gray({0, 85, 170, 255})},
                      FormatCase{"GrayAlpha",
                                 WriteSimplified(PNG_FORMAT_GA, {0, 255, 85, 0, 170, 9, 255, 128}),
                                 Gray({0, 85, 170, 255})},
                      FormatCase{"RgbAlpha",
                                 WriteSimplified(PNG_FORMAT_RGBA, {1, 2, 3, 255, 4, 5, 6, 0, 7, 8,
                                                                   9, 10, 10, 11, 12, 200}),
                                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                      FormatCase{"Palette",
                                 WriteSimplified(PNG_FORMAT_RGB_COLORMAP, {0, 1, 1, 0},
                                                 {200, 0, 0, 0, 0, 250}, 2),
                                 {200, 0, 0, 0, 0, 250, 0, 0, 250, 200, 0, 0}}),
    chaosplane::testing::CaseName());

}  // namespace
}  // namespace chaosplane::files

namespace chaosplane::files {
namespace {

// A long recipe-like text: a line per action, numbers varying as in a session.
std::string LongText(std::size_t bytes) {
  // Appends lines until the text reaches the given size, then cuts it to exactly that size,
  // possibly mid-line. The reserve leaves room for the last line, which runs past the target. The
  // multipliers make x and y vary from 0 to 499 from line to line, so the text is not one repeated
  // pattern.
  std::string text;
  text.reserve(bytes + 64);
  for (std::uint32_t i = 0; text.size() < bytes; ++i) {
    text.append("{\"action\": \"vertex\", \"x\": ")
        .append(std::to_string(i * 7919U % 500U))
        .append(", \"y\": ")
        .append(std::to_string(i * 104729U % 500U))
        .append("},\n");
  }
  text.resize(bytes);
  return text;
}

// Keywords repeat over k0 to k49, and the flags cycle so that all four chunk kinds mix. Every
// third text is UTF-8 and every second is compressed: text 0 is compressed UTF-8, text 1 is plain.
std::vector<PngText> ManyTexts(std::size_t count) {
  std::vector<PngText> texts;
  for (std::size_t i = 0; i < count; ++i) {
    std::string keyword = "k";
    keyword.append(std::to_string(i % 50));
    texts.push_back({keyword, std::to_string(i), i % 3 == 0, i % 2 == 0});
  }
  return texts;
}

// The texts are made when the case runs, not when the cases are listed: each
// test process lists them all.
struct WrittenCase {
  std::string name;
  std::function<std::vector<PngText>()> texts;
};

void PrintTo(const WrittenCase& written, std::ostream* out) { *out << written.name; }

class WrittenTextsTest : public ::testing::TestWithParam<WrittenCase> {};

// What the writer writes, the reader reads back whole: text past libpng's
// own chunk limits (64 MiB, 1000 chunks) up to the documented ones.
TEST_P(WrittenTextsTest, ReadBackWhole) {
  // The texts are built here, inside the case, so the large strings exist only while their case
  // runs.
  const std::vector<PngText> texts = GetParam().texts();
  const EncodedPng png = EncodePng(ImageSurface(MakeColor(1, 2, 3)), texts);
  ASSERT_EQ(png.error, "");
  const PngReadResult read = ReadPng(png.bytes);
  ASSERT_TRUE(read.picture) << read.error;
  // The comparison is done with == inside EXPECT_TRUE, so a failure does not print texts tens of
  // mebibytes long.
  EXPECT_TRUE(read.picture->texts == texts);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, WrittenTextsTest,
    ::testing::Values(
        WrittenCase{"CompressedUtf8Of66MiB",
                    [] {
                      // 69835571 bytes is more than 67108864, the 64 MiB that the comment above
                      // names as libpng's own limit.
                      return std::vector<PngText>{{"recipe", LongText(69835571), true, true}};
                    }},
        WrittenCase{"PlainOf66MiB",
                    [] {
                      return std::vector<PngText>{{"recipe", LongText(69835571), false, false}};
                    }},
        WrittenCase{"ThousandTexts", [] { return ManyTexts(1000); }},
        WrittenCase{"AsManyTextsAsAllowed", [] { return ManyTexts(MaxPngTextChunks); }}),
    [](const ::testing::TestParamInfo<WrittenCase>& param) { return param.param.name; });

// Past the limits, the writer refuses up front and the reader refuses what
// another writer made, each with the reason.
TEST(PngReaderTest, TextsPastTheLimitsAreRefusedOnBothSides) {
  // One text over the chunk limit, and then one text a byte over MaxPngTextBytes, are each refused
  // by the writer with its own reason.
  std::vector<PngText> texts = ManyTexts(MaxPngTextChunks + 1);
  EXPECT_EQ(EncodePng(ImageSurface(MakeColor(1, 2, 3)), texts).error,
            "PNG encoding refused: more than 10000 text chunks, more than can be read again");
  std::vector<PngText> longText(1, {"recipe", {}, true, true});
  longText[0].text.assign(MaxPngTextBytes + 1, 'a');
  EXPECT_EQ(EncodePng(ImageSurface(MakeColor(1, 2, 3)), longText).error,
            "PNG encoding refused: the text chunks hold more than 256 MiB of text, more than can "
            "be read again");
  // The same file as the writer would make, one chunk a time, by libpng itself.
  texts.pop_back();
  // After pop_back the list is exactly at the limit, which the writer accepts. The first tEXt
  // chunk is copied whole (length, type, data and CRC, so first.length + 12 bytes) and inserted
  // before itself. That gives a valid file one chunk over the limit, for the reader to refuse.
  std::string bytes = EncodePng(ImageSurface(MakeColor(1, 2, 3)), texts).bytes;
  const ChunkPlace first = FindChunk(bytes, "tEXt");
  const std::string chunk = bytes.substr(first.at, first.length + 12);
  bytes.insert(first.at, chunk);
  EXPECT_EQ(ReadPng(bytes).error, "the PNG file has more than 10000 text chunks");
}

}  // namespace
}  // namespace chaosplane::files
