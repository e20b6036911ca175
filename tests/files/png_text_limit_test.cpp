// SPDX-License-Identifier: MIT
// The text chunks of a PNG file from outside may hold a limited amount of
// text together, inflated: files over it are refused, in whatever chunks and
// wherever the text lies, and files up to it are read whole.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <string_view>

#include "case_name.h"
#include "files/png_reader.h"
#include "files/png_writer.h"

namespace chaosplane::files {
namespace {

constexpr std::size_t kMebibyte = std::size_t{1024} * 1024;

void AppendBigEndian(std::string& bytes, std::uint32_t value) {
  for (std::uint32_t shift = 24;; shift -= 8) {
    bytes += static_cast<char>((value >> shift) & 0xFFU);
    if (shift == 0) {
      return;
    }
  }
}

// A whole chunk: length, type, data and checksum.
std::string Chunk(std::string_view type, const std::string& data) {
  std::string chunk;
  AppendBigEndian(chunk, static_cast<std::uint32_t>(data.size()));
  chunk += type;
  chunk += data;
  const auto* start = reinterpret_cast<const Bytef*>(chunk.data() + 4);
  AppendBigEndian(chunk, static_cast<std::uint32_t>(
                             crc32(0, start, static_cast<uInt>(type.size() + data.size()))));
  return chunk;
}

// A zlib stream of size copies of the letter: about a thousandth of the size.
std::string Deflated(std::size_t size, char letter = 'a') {
  const std::string block(kMebibyte, letter);
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_RLE), Z_OK);
  std::string out;
  char buffer[65536];
  for (std::size_t left = size;;) {
    const std::size_t now = std::min(left, block.size());
    left -= now;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
    stream.avail_in = static_cast<uInt>(now);
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int result = Z_OK;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      result = deflate(&stream, flush);
      out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
    if (result == Z_STREAM_END) {
      break;
    }
  }
  deflateEnd(&stream);
  return out;
}

const std::string kKeyword("Comment\0", 8);

// Text chunks of size letters: tEXt as it is, zTXt and iTXt compressed.
std::string PlainText(std::size_t size) { return Chunk("tEXt", kKeyword + std::string(size, 'a')); }
std::string CompressedText(std::size_t size, char letter = 'a') {
  return Chunk("zTXt", kKeyword + std::string(1, '\0') + Deflated(size, letter));
}
std::string InternationalText(std::size_t size) {
  // Compressed, by method 0, with an empty language tag and translated keyword.
  return Chunk("iTXt", kKeyword + std::string("\1\0\0\0", 4) + Deflated(size));
}

// A small picture with the chunks before its pixels and after them.
std::string PictureWith(const std::vector<std::string>& before,
                        const std::vector<std::string>& after) {
  std::string bytes = EncodePng(ImageSurface(MakeColor(10, 20, 30)), {}).bytes;
  constexpr std::size_t kAfterHeader = 8 + 25;  // the signature and the IHDR chunk
  constexpr std::size_t kEnd = 12;              // the IEND chunk
  std::string file = bytes.substr(0, kAfterHeader);
  for (const auto& chunk : before) {
    file += chunk;
  }
  file += bytes.substr(kAfterHeader, bytes.size() - kAfterHeader - kEnd);
  for (const auto& chunk : after) {
    file += chunk;
  }
  return file + bytes.substr(bytes.size() - kEnd);
}

std::size_t TextBytes(const DecodedPicture& picture) {
  std::size_t bytes = 0;
  for (const auto& text : picture.texts) {
    bytes += text.text.size();
  }
  return bytes;
}

// Cases under a limit of 1 MiB.
constexpr std::size_t kLimit = kMebibyte;

// The file is made when the case runs, not when the cases are listed: each
// test process lists them all.
struct TextCase {
  std::string name;
  std::function<std::string()> file;
  bool accepted;
};

void PrintTo(const TextCase& textCase, std::ostream* out) { *out << textCase.name; }

class PngTextLimitTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(PngTextLimitTest, RefusesTextPastTheLimit) {
  const PngReadResult read = ReadPng(GetParam().file(), MaxPngSide, kLimit);
  if (GetParam().accepted) {
    ASSERT_TRUE(read.picture) << read.error;
    EXPECT_EQ(TextBytes(*read.picture), kLimit);
  } else {
    EXPECT_FALSE(read.picture);
    EXPECT_EQ(read.error, "the PNG file's text chunks hold more than 1 MiB of text");
  }
}

std::vector<std::string> Many(std::size_t count, const std::string& chunk) {
  return std::vector<std::string>(count, chunk);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PngTextLimitTest,
    ::testing::Values(
        TextCase{"CompressedUpToTheLimit", [] { return PictureWith({CompressedText(kLimit)}, {}); },
                 true},
        TextCase{"PlainUpToTheLimit", [] { return PictureWith({}, {PlainText(kLimit)}); }, true},
        TextCase{"EveryKindUpToTheLimit",
                 [] {
                   return PictureWith({CompressedText(kLimit / 4), PlainText(kLimit / 4)},
                                      {InternationalText(kLimit / 4), CompressedText(kLimit / 4)});
                 },
                 true},
        TextCase{"CompressedPastTheLimit",
                 [] { return PictureWith({CompressedText(kLimit + 1)}, {}); }, false},
        TextCase{"InternationalPastTheLimit",
                 [] { return PictureWith({}, {InternationalText(kLimit + 1)}); }, false},
        TextCase{"PlainPastTheLimit", [] { return PictureWith({PlainText(kLimit + 1)}, {}); },
                 false},
        TextCase{"PastTheLimitAfterThePixels",
                 [] { return PictureWith({CompressedText(kLimit)}, {InternationalText(1)}); },
                 false},
        TextCase{
            "PastTheLimitInPlainChunks",
            [] {
              return PictureWith({PlainText(kLimit / 2), PlainText(kLimit / 2), PlainText(1)}, {});
            },
            false},
        // A chunk that inflates hugely once most of the budget is spent.
        TextCase{
            "HugeChunkAfterOthers",
            [] { return PictureWith({PlainText(kLimit / 2)}, {CompressedText(60 * kMebibyte)}); },
            false},
        TextCase{"ManyChunks",
                 [] { return PictureWith(Many(40, CompressedText(kLimit / 32)), {}); }, false},
        // Text that libpng keeps only up to its first NUL counts in full.
        TextCase{"NulsPastTheLimit",
                 [] { return PictureWith({CompressedText(kLimit + 1, '\0')}, {}); }, false},
        TextCase{"ManyChunksOfNuls",
                 [] { return PictureWith(Many(40, CompressedText(kLimit / 32, '\0')), {}); },
                 false}),
    chaosplane::testing::CaseName());

}  // namespace
}  // namespace chaosplane::files
