// SPDX-License-Identifier: MIT
#include "files/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

#include "files/png_reader.h"
#include "render/tcolor.h"

namespace chaosplane::files {
namespace {

// Unfiltered rows, run-length matching at the fastest level: 2 to 6 ms per
// 500 x 500 picture, where adaptive filtering at the default level takes 25
// to 30 ms for files at most a third smaller.
constexpr int kRowFilters = PNG_FILTER_NONE;
constexpr int kCompressionLevel = 1;
constexpr int kCompressionStrategy = Z_RLE;

// Where libpng's callbacks find the sink and leave any error. Plain data,
// since libpng leaves an error by a long jump.
struct PngOutput {
  const ByteSink* sink;
  char error[200];
};

void KeepText(PngOutput& output, const char* text) {
  std::strncpy(output.error, text, sizeof output.error - 1);
}

// Hands libpng's bytes to the sink. An exception must not unwind through
// libpng's C frames: every one is caught here, kept as the reason, and turned
// into libpng's own error.
void PassBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
  bool taken = false;
  try {
    taken = (*output->sink)(std::string_view(reinterpret_cast<const char*>(data), length));
  } catch (const std::bad_alloc&) {
    KeepText(*output, "out of memory");
  } catch (const std::exception& error) {
    KeepText(*output, error.what());
  } catch (...) {
    KeepText(*output, "the output failed");
  }
  if (!taken) {
    png_error(png, "the output refused the bytes");
  }
}

void FlushNothing(png_structp /*png*/) {}

[[noreturn]] void KeepError(png_structp png, png_const_charp message) {
  auto* output = static_cast<PngOutput*>(png_get_error_ptr(png));
  if (output->error[0] == '\0') {
    std::strncpy(output->error, message, sizeof output->error - 1);
  }
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Owns libpng's write structures.
class PngWriteHandle {
 public:
  explicit PngWriteHandle(PngOutput& output)
      : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, KeepError, IgnoreWarning)),
        info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {}
  ~PngWriteHandle() { png_destroy_write_struct(&png_, &info_); }
  PngWriteHandle(const PngWriteHandle&) = delete;
  PngWriteHandle& operator=(const PngWriteHandle&) = delete;

  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

// The picture's size and text chunks, ready for libpng.
struct ImageHeader {
  std::int32_t width;
  std::int32_t height;
  std::int32_t bitDepth;  // 8 or 16 bits a channel
  png_textp texts;
  int textCount;
};

// Asks the row source for row y; false (with the reason kept) when it threw.
bool FillRow(const RowSource& rows, std::int32_t y, std::span<std::uint8_t> row,
             PngOutput& output) {
  try {
    rows(y, row);
    return true;
  } catch (const std::exception& error) {
    KeepText(output, error.what());
  } catch (...) {
    KeepText(output, "the picture's rows failed");
  }
  return false;
}

// Everything that may long-jump happens here; this frame holds no objects
// with destructors. The rows go one at a time through one buffer.
bool WriteImage(png_structp png, png_infop info, const ImageHeader& header, const RowSource& rows,
                std::span<std::uint8_t> row, PngOutput& output) {
  if (setjmp(png_jmpbuf(png)) != 0) {
    return false;
  }
  png_set_write_fn(png, &output, PassBytes, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(header.width),
               static_cast<png_uint_32>(header.height), header.bitDepth, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_text(png, info, header.texts, header.textCount);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, kRowFilters);
  png_set_compression_level(png, kCompressionLevel);
  png_set_compression_strategy(png, kCompressionStrategy);
  png_write_info(png, info);
  for (std::int32_t y = 0; y < header.height; ++y) {
    if (!FillRow(rows, y, row, output)) {
      return false;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  return true;
}

int CompressionOf(const PngText& text) {
  if (text.utf8) {
    return text.compressed ? PNG_ITXT_COMPRESSION_zTXt : PNG_ITXT_COMPRESSION_NONE;
  }
  return text.compressed ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE;
}

// libpng's view of the texts; it points into them, so they must outlive it.
std::vector<png_text> ChunksOf(const std::vector<PngText>& texts) {
  std::vector<png_text> chunks(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    chunks[i] = png_text{};
    chunks[i].compression = CompressionOf(texts[i]);
    chunks[i].key = const_cast<char*>(texts[i].keyword.c_str());
    chunks[i].text = const_cast<char*>(texts[i].text.c_str());
    if (texts[i].utf8) {
      chunks[i].itxt_length = texts[i].text.size();
      chunks[i].lang = nullptr;
      chunks[i].lang_key = nullptr;
    } else {
      chunks[i].text_length = texts[i].text.size();
    }
  }
  return chunks;
}

constexpr const char* kNoMemoryForEncoding = "out of memory: no room for the PNG encoding";

// Why the encoding failed, as the writer says it: libpng and zlib name a
// failed allocation "insufficient memory" or "out of memory", which is said
// as every other lack of memory is.
std::string FailureText(const char* error) {
  std::string lower(error);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.find("insufficient memory") != std::string::npos ||
      lower.find("out of memory") != std::string::npos) {
    return kNoMemoryForEncoding;
  }
  return std::string("PNG encoding failed: ") + error;
}

// Why the reader would refuse these text chunks, so that nothing is
// written that cannot be read again; empty when it would take them.
std::string TextsReadBackProblem(const std::vector<PngText>& texts) {
  std::size_t textBytes = 0;
  for (const PngText& text : texts) {
    textBytes += text.text.size();
  }
  if (texts.size() > MaxPngTextChunks) {
    return "PNG encoding refused: more than " + std::to_string(MaxPngTextChunks) +
           " text chunks, more than can be read again";
  }
  if (textBytes > MaxPngTextBytes) {
    return "PNG encoding refused: the text chunks hold more than " +
           std::to_string(MaxPngTextBytes / (1024 * 1024)) +
           " MiB of text, more than can be read again";
  }
  return {};
}

// Row y of the picture as red, green and blue bytes, 3 * Side() of them.
RowSource RowsOf(const PictureSurface& picture) {
  return [&picture](std::int32_t y, std::span<std::uint8_t> row) {
    PixelsToRgb(picture.Row(y), static_cast<std::size_t>(picture.Side()), row.data());
  };
}

// An RGB PNG of 8 or 16 bits a channel; the rows hold bitDepth / 8 bytes a
// sample, 16-bit samples big-endian as PNG stores them.
std::string WriteRgbPng(std::int32_t width, std::int32_t height, std::int32_t bitDepth,
                        const RowSource& rows, const std::vector<PngText>& texts,
                        const ByteSink& sink) {
  if (width < 1 || height < 1 || width > MaxPngSide || height > MaxPngSide) {
    return "PNG encoding failed: the picture is " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels; each side must be 1 to " + std::to_string(MaxPngSide);
  }
  if (std::string refused = TextsReadBackProblem(texts); !refused.empty()) {
    return refused;
  }
  PngOutput output{&sink, {}};
  PngWriteHandle handle(output);
  if (handle.info() == nullptr) {
    return kNoMemoryForEncoding;  // libpng's structures could not be allocated
  }
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3 *
                                static_cast<std::size_t>(bitDepth / 8));
  std::vector<png_text> chunks = ChunksOf(texts);
  const ImageHeader header{width, height, bitDepth, chunks.data(), static_cast<int>(chunks.size())};
  if (!WriteImage(handle.png(), handle.info(), header, rows, row, output)) {
    return FailureText(output.error);
  }
  return {};
}

// The whole file that write streams.
template <typename Write>
EncodedPng Encoded(Write write) {
  EncodedPng encoded;
  std::string error = write([&encoded](std::string_view bytes) {
    encoded.bytes.append(bytes);
    return true;
  });
  if (!error.empty()) {
    return {{}, std::move(error)};
  }
  return encoded;
}

// Rows of a look picture: at depth 8 one byte a sample, at depth 16 two,
// high byte first. A value beyond the depth stops the encoding.
RowSource LookRowsOf(std::int32_t side, std::int32_t depth, std::span<const std::uint16_t> rgb) {
  return [side, depth, rgb](std::int32_t y, std::span<std::uint8_t> row) {
    const std::size_t samples = static_cast<std::size_t>(side) * 3;
    const std::span<const std::uint16_t> values =
        rgb.subspan(static_cast<std::size_t>(y) * samples, samples);
    if (depth == 16) {
      for (std::size_t i = 0; i < samples; ++i) {
        row[2 * i] = static_cast<std::uint8_t>(values[i] >> 8);
        row[2 * i + 1] = static_cast<std::uint8_t>(values[i] & 0xff);
      }
      return;
    }
    for (std::size_t i = 0; i < samples; ++i) {
      if (values[i] > 255) {
        throw std::invalid_argument("an 8-bit picture holds a value above 255");
      }
      row[i] = static_cast<std::uint8_t>(values[i]);
    }
  };
}

}  // namespace

std::string WritePng(std::int32_t width, std::int32_t height, const RowSource& rows,
                     const std::vector<PngText>& texts, const ByteSink& sink) {
  return WriteRgbPng(width, height, 8, rows, texts, sink);
}

std::string WritePng16(std::int32_t width, std::int32_t height, const RowSource& rows,
                       const std::vector<PngText>& texts, const ByteSink& sink) {
  return WriteRgbPng(width, height, 16, rows, texts, sink);
}

EncodedPng EncodePng(std::int32_t width, std::int32_t height, const RowSource& rows,
                     const std::vector<PngText>& texts) {
  return Encoded([&](const ByteSink& sink) { return WritePng(width, height, rows, texts, sink); });
}

EncodedPng EncodePng16(std::int32_t width, std::int32_t height, const RowSource& rows,
                       const std::vector<PngText>& texts) {
  return Encoded(
      [&](const ByteSink& sink) { return WritePng16(width, height, rows, texts, sink); });
}

std::string WriteLookPng(std::int32_t side, std::int32_t depth, std::span<const std::uint16_t> rgb,
                         const std::vector<PngText>& texts, const ByteSink& sink) {
  if (depth != 8 && depth != 16) {
    return "PNG encoding failed: the depth is " + std::to_string(depth) + " bits, not 8 or 16";
  }
  if (side < 1 ||
      rgb.size() != static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 3) {
    return "PNG encoding failed: the picture does not hold side x side x 3 values";
  }
  return WriteRgbPng(side, side, depth, LookRowsOf(side, depth, rgb), texts, sink);
}

EncodedPng EncodeLookPng(std::int32_t side, std::int32_t depth, std::span<const std::uint16_t> rgb,
                         const std::vector<PngText>& texts) {
  return Encoded([&](const ByteSink& sink) { return WriteLookPng(side, depth, rgb, texts, sink); });
}

std::string WritePng(const LookPicture& picture, const std::vector<PngText>& texts,
                     const ByteSink& sink) {
  return WriteLookPng(picture.side, picture.depth, picture.rgb, texts, sink);
}

EncodedPng EncodePng(const LookPicture& picture, const std::vector<PngText>& texts) {
  return EncodeLookPng(picture.side, picture.depth, picture.rgb, texts);
}

EncodedPng EncodePng(const PictureSurface& picture, const std::vector<PngText>& texts) {
  return EncodePng(picture.Side(), picture.Side(), RowsOf(picture), texts);
}

std::string WritePng(const PictureSurface& picture, const std::vector<PngText>& texts,
                     const ByteSink& sink) {
  return WritePng(picture.Side(), picture.Side(), RowsOf(picture), texts, sink);
}

}  // namespace chaosplane::files
