/*
 * Encodes a square ImageSurface as an 8-bit RGB PNG held in memory, with the text chunks it is
 * given. EncodePng copies each keyword and text into its own strings and points libpng's chunk
 * records at them. PngWriteHandle owns libpng's structures for the whole call. WriteImage makes
 * every call that can long-jump, converting one row at a time into one reused buffer. AppendBytes
 * and KeepError write into a shared PngOutput, which EncodePng reads afterwards to choose between
 * the bytes and an error. SettingsText lists the options that made a picture, as keyword and text
 * pairs.
 */
#include "cli/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstring>

#include "render/tcolor.h"

namespace chaosplane::cli {
namespace {

constexpr std::size_t kSide = ImageSurface::Size;
// Three bytes a pixel, red, green then blue.
constexpr std::size_t kRowBytes = kSide * 3;
// Unfiltered rows, run-length matching at the fastest level: 2 to 6 ms per
// picture, where adaptive filtering at the default level takes 25 to 30 ms
// for files at most a third smaller.
constexpr int kRowFilters = PNG_FILTER_NONE;
constexpr int kCompressionLevel = 1;
constexpr int kCompressionStrategy = Z_RLE;

// Where libpng's callbacks leave the output and any error. Plain data, since
// libpng leaves an error by a long jump.
struct PngOutput {
  // Appended to by AppendBytes and read by EncodePng once writing ends.
  std::string* bytes;
  // Set by AppendBytes and checked only after a successful write, since AppendBytes never jumps.
  bool outOfMemory;
  // Zero-filled by EncodePng, so a copied message stays terminated.
  char error[200];
};

// bad_alloc must not cross libpng's frames, so it becomes a flag instead. Later rows keep
// arriving, but the result is discarded.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* output = static_cast<PngOutput*>(png_get_io_ptr(png));
  try {
    output->bytes->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    output->outOfMemory = true;
  }
}

void FlushNothing(png_structp /*png*/) {}

// Must not return to libpng; it jumps back to the setjmp in WriteImage.
[[noreturn]] void KeepError(png_structp png, png_const_charp message) {
  auto* output = static_cast<PngOutput*>(png_get_error_ptr(png));
  // Copies at most 199 characters, which leaves the last zero byte in place.
  std::strncpy(output->error, message, sizeof output->error - 1);
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Owns libpng's write structures.
class PngWriteHandle {
 public:
  // The info structure is made only when the write structure was; a null info therefore covers
  // both failures.
  explicit PngWriteHandle(PngOutput& output)
      : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, KeepError, IgnoreWarning)),
        info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {}
  // The handle lives in EncodePng's frame, above the setjmp, so it is destroyed even after a long
  // jump.
  ~PngWriteHandle() { png_destroy_write_struct(&png_, &info_); }
  PngWriteHandle(const PngWriteHandle&) = delete;
  PngWriteHandle& operator=(const PngWriteHandle&) = delete;

  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

using RowBytes = std::array<png_byte, kRowBytes>;

// Row y of the surface as red, green and blue bytes.
void ConvertRow(const ImageSurface& surface, std::int32_t y, RowBytes& row) {
  std::size_t at = 0;
  for (std::int32_t x = 0; x < ImageSurface::Size; ++x) {
    const TColor color = surface.Pixel(x, y);
    row[at++] = static_cast<png_byte>(RedOf(color));
    row[at++] = static_cast<png_byte>(GreenOf(color));
    row[at++] = static_cast<png_byte>(BlueOf(color));
  }
}

// Everything that may long-jump happens here; this frame holds no objects
// with destructors. The rows go one at a time, converted into one buffer.
bool WriteImage(png_structp png, png_infop info, const ImageSurface& surface, RowBytes& row,
                png_textp texts, int textCount, PngOutput& output) {
  // After KeepError's jump, setjmp returns nonzero and the write is reported as failed.
  if (setjmp(png_jmpbuf(png)) != 0) {
    return false;
  }
  png_set_write_fn(png, &output, AppendBytes, FlushNothing);
  png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_text(png, info, texts, textCount);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, kRowFilters);
  png_set_compression_level(png, kCompressionLevel);
  png_set_compression_strategy(png, kCompressionStrategy);
  png_write_info(png, info);
  // Each row overwrites the same buffer before libpng takes it.
  for (std::int32_t y = 0; y < ImageSurface::Size; ++y) {
    ConvertRow(surface, y, row);
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

// Vertices are space-separated "x,y" pairs: (10,20) and (30,40) give "10,20 30,40", and no
// vertices give an empty text.
std::vector<PngText> SettingsText(const RenderOptions& options) {
  std::string vertices;
  for (const auto& vertex : options.vertices) {
    if (!vertices.empty()) {
      vertices += ' ';
    }
    vertices += std::to_string(vertex.x);
    vertices += ',';
    vertices += std::to_string(vertex.y);
  }
  return {
      {"vertices", vertices},
      {"from", FormatShortest(options.travelFrom)},
      {"to", FormatShortest(options.travelTo)},
      {"step", FormatShortest(options.travelStep)},
      {"runs", std::to_string(options.runs)},
      {"scheme", options.scheme},
      {"color-multiplier", std::to_string(options.colorMultiplier)},
      {"Software", std::string("chaosplane-render ") + CHAOSPLANE_VERSION},
  };
}

EncodedPng EncodePng(const ImageSurface& surface, const std::vector<PngText>& texts) {
  std::string bytes;
  // Declared before the handle, so it outlives libpng's use of it.
  PngOutput output{&bytes, false, {}};
  PngWriteHandle handle(output);
  if (handle.info() == nullptr) {
    return {{}, "cannot start the PNG encoder"};
  }
  RowBytes row{};
  std::vector<std::string> keys;
  std::vector<std::string> values;
  std::vector<png_text> chunks(texts.size());
  // Reserving keeps the vectors from moving their strings while they fill, so the data() pointers
  // stored in the chunks stay valid.
  keys.reserve(texts.size());
  values.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    keys.push_back(texts[i].keyword);
    values.push_back(texts[i].text);
    // Resets each chunk so that fields not set below are zero.
    chunks[i] = png_text{};
    chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
    chunks[i].key = keys[i].data();
    chunks[i].text = values[i].data();
    chunks[i].text_length = values[i].size();
  }
  if (!WriteImage(handle.png(), handle.info(), surface, row, chunks.data(),
                  static_cast<int>(chunks.size()), output)) {
    // output.error holds the message KeepError copied before jumping.
    return {{}, std::string("PNG encoding failed: ") + output.error};
  }
  // A write that finished may still have lost bytes to a failed append.
  if (output.outOfMemory) {
    return {{}, "PNG encoding failed: out of memory"};
  }
  return {std::move(bytes), {}};
}

}  // namespace chaosplane::cli
