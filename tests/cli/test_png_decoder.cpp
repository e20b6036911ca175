// SPDX-License-Identifier: MIT
#include "test_png_decoder.h"

#include <png.h>

#include <cstring>

namespace chaosplane::cli::testing {
namespace {

// A read cursor over the PNG bytes; `bytes` is not owned and must outlive the decoding.
struct Source {
  const std::string* bytes;
  std::size_t at;
};

void ReadBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* source = static_cast<Source*>(png_get_io_ptr(png));
  // The remaining length is found by subtraction, which cannot wrap because `at` never passes the
  // size; png_error long-jumps and does not return.
  if (source->bytes->size() - source->at < length) {
    png_error(png, "file ends early");
  }
  std::memcpy(data, source->bytes->data() + source->at, length);
  source->at += length;
}

// All long jumps land here; this frame holds no objects with destructors.
bool ReadImage(png_structp png, png_infop info, Source& source) {
  // setjmp returns nonzero when libpng jumps back after any error, including a short read in
  // ReadBytes.
  if (setjmp(png_jmpbuf(png)) != 0) {
    return false;
  }
  png_set_read_fn(png, &source, ReadBytes);
  // PNG_TRANSFORM_IDENTITY keeps the samples as stored, so the layout of the pixels depends on
  // bitDepth and colorType.
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  return true;
}

void CopyImage(png_structp png, png_infop info, DecodedPng& decoded) {
  decoded.width = png_get_image_width(png, info);
  decoded.height = png_get_image_height(png, info);
  decoded.bitDepth = png_get_bit_depth(png, info);
  decoded.colorType = png_get_color_type(png, info);
  // Each row is copied as rowBytes bytes and the rows are joined with no gap between them.
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  png_bytepp rows = png_get_rows(png, info);
  for (std::uint32_t y = 0; y < decoded.height; ++y) {
    decoded.pixels.insert(decoded.pixels.end(), rows[y], rows[y] + rowBytes);
  }
  png_textp texts = nullptr;
  const int count = png_get_text(png, info, &texts, nullptr);
  for (int i = 0; i < count; ++i) {
    // iTXt chunks keep their length in a field of their own.
    const bool international = texts[i].compression >= PNG_ITXT_COMPRESSION_NONE;
    // A key that appears twice keeps the text of its last chunk.
    decoded.texts[texts[i].key] =
        std::string(texts[i].text, international ? texts[i].itxt_length : texts[i].text_length);
  }
}

}  // namespace

DecodedPng DecodePng(const std::string& bytes) {
  DecodedPng decoded;
  // If creating the read struct fails, png_create_info_struct returns null too, so the single
  // check on info covers both.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Source source{&bytes, 0};
  if (info != nullptr && ReadImage(png, info, source)) {
    CopyImage(png, info, decoded);
    decoded.ok = true;
  }
  // Both structs are freed on success and on failure; a failed decode returns ok false with every
  // other field left empty.
  png_destroy_read_struct(&png, &info, nullptr);
  return decoded;
}

}  // namespace chaosplane::cli::testing
