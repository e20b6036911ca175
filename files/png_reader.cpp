// SPDX-License-Identifier: MIT
#include "files/png_reader.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string_view>

namespace chaosplane::files {
namespace {

constexpr std::size_t kSignatureSize = 8;
// Ancillary chunks other than text that libpng may keep (sPLT ones).
constexpr png_uint_32 kOtherKeptChunks = 1000;
constexpr png_uint_32 kNoSizeLimit = 0x7FFFFFFF;  // the size is checked here instead

// Where libpng's callbacks find the file and leave any error. Plain data,
// since libpng leaves an error by a long jump.
struct PngInput {
  const char* data = nullptr;
  std::size_t size = 0;
  std::size_t at = 0;
  bool endedEarly = false;
  char error[200] = {};
  std::size_t maxTextBytes = 0;  // the most text all text chunks may hold, inflated
  std::size_t textBytes = 0;     // in the text chunks read so far
  bool tooMuchText = false;
  std::size_t textChunks = 0;  // read so far
  bool tooManyTexts = false;
};

// A chunk type as png_get_io_chunk_type gives it: its four letters, big-endian.
constexpr png_uint_32 ChunkType(std::string_view name) {
  png_uint_32 type = 0;
  for (const char letter : name) {
    type = type << 8U | static_cast<unsigned char>(letter);
  }
  return type;
}

// The bytes a zlib stream inflates to, counted until they pass most (or to
// where the stream proves damaged, which libpng then reports).
std::size_t InflatedSize(std::string_view compressed, std::size_t most) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    return 0;
  }
  // zlib only reads its input, though its field is not const.
  stream.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  std::array<Bytef, 64 * 1024> buffer{};
  int result = Z_OK;
  while (result == Z_OK && stream.total_out <= most) {
    stream.next_out = buffer.data();
    stream.avail_out = static_cast<uInt>(buffer.size());
    result = inflate(&stream, Z_NO_FLUSH);
  }
  const auto size = static_cast<std::size_t>(stream.total_out);
  inflateEnd(&stream);
  return size;
}

// Drops the text up to and including the next NUL; false when there is none.
bool SkipField(std::string_view& data) {
  const std::size_t end = data.find('\0');
  if (end == std::string_view::npos) {
    return false;
  }
  data.remove_prefix(end + 1);
  return true;
}

// The text a chunk's data holds, inflated, counted until it passes most:
// tEXt is a keyword and the text; zTXt a keyword, the compression method and
// the compressed text; iTXt a keyword, whether the text is compressed, the
// method, a language tag, the translated keyword and the text. A malformed
// chunk counts as its whole data (libpng refuses it).
std::size_t TextSize(png_uint_32 type, std::string_view data, std::size_t most) {
  std::string_view rest = data;
  if (!SkipField(rest)) {
    return data.size();
  }
  if (type == ChunkType("tEXt")) {
    return rest.size();
  }
  if (type == ChunkType("zTXt")) {
    return rest.empty() ? 0 : InflatedSize(rest.substr(1), most);
  }
  const bool compressed = !rest.empty() && rest.front() != '\0';
  rest.remove_prefix(std::min<std::size_t>(rest.size(), 2));
  if (!SkipField(rest) || !SkipField(rest)) {
    return data.size();
  }
  return compressed ? InflatedSize(rest, most) : rest.size();
}

bool IsTextChunk(png_uint_32 type) {
  return type == ChunkType("tEXt") || type == ChunkType("zTXt") || type == ChunkType("iTXt");
}

// Keeps the text chunks within their budget: at each chunk's header, before
// libpng reads on, a text chunk's text is counted from the file's bytes, so
// that a file past the budget is refused before libpng inflates any more of it.
void CountText(png_structp png, PngInput& input) {
  constexpr std::size_t kHeaderSize = 8;  // the data's length and the chunk type
  const char* header = input.data + input.at;
  const png_uint_32 length = png_get_uint_32(reinterpret_cast<png_const_bytep>(header));
  const png_uint_32 type = png_get_uint_32(reinterpret_cast<png_const_bytep>(header + 4));
  if (!IsTextChunk(type) || input.size - input.at - kHeaderSize < length) {
    return;  // another chunk, or one that the file ends in
  }
  if (++input.textChunks > MaxPngTextChunks) {
    input.tooManyTexts = true;
    png_error(png, "the file has too many text chunks");
  }
  const std::string_view data(header + kHeaderSize, length);
  input.textBytes += TextSize(type, data, input.maxTextBytes - input.textBytes);
  if (input.textBytes > input.maxTextBytes) {
    input.tooMuchText = true;
    png_error(png, "the text chunks hold too much text");
  }
}

void TakeBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
  if (input->size - input->at < length) {
    input->endedEarly = true;
    png_error(png, "the file ends early");
  }
  if ((png_get_io_state(png) & PNG_IO_CHUNK_HDR) != 0) {
    CountText(png, *input);
  }
  std::memcpy(data, input->data + input->at, length);
  input->at += length;
}

[[noreturn]] void KeepError(png_structp png, png_const_charp message) {
  auto* input = static_cast<PngInput*>(png_get_error_ptr(png));
  if (input->error[0] == '\0') {
    std::strncpy(input->error, message, sizeof input->error - 1);
  }
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Owns libpng's read structures.
class PngReadHandle {
 public:
  explicit PngReadHandle(PngInput& input)
      : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, KeepError, IgnoreWarning)),
        info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {}
  ~PngReadHandle() { png_destroy_read_struct(&png_, &info_, nullptr); }
  PngReadHandle(const PngReadHandle&) = delete;
  PngReadHandle& operator=(const PngReadHandle&) = delete;

  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

// A damaged file is refused, not repaired: bad checksums of any chunk and
// the problems libpng would only warn about (a text chunk that does not
// decompress, for one) are errors.
// The text chunks are bounded here (their count and their text, inflated),
// so libpng's own limits are set past those bounds, for it to take whatever
// passes them: a chunk's buffer holds at most the file's bytes and the text.
void BeStrict(png_structp png, const PngInput& input) {
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_set_benign_errors(png, 0);
  png_set_user_limits(png, kNoSizeLimit, kNoSizeLimit);
  png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(input.size) + input.maxTextBytes);
  png_set_chunk_cache_max(png, static_cast<png_uint_32>(MaxPngTextChunks) + kOtherKeptChunks);
}

// Every format is read as 8-bit RGB.
void ConvertToRgb(png_structp png, png_infop info) {
  const png_byte colorType = png_get_color_type(png, info);
  if (colorType == PNG_COLOR_TYPE_PALETTE) {
    png_set_palette_to_rgb(png);
  }
  if ((colorType & PNG_COLOR_MASK_COLOR) == 0) {
    png_set_expand_gray_1_2_4_to_8(png);
    png_set_gray_to_rgb(png);
  }
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
}

struct PictureSize {
  png_uint_32 width;
  png_uint_32 height;
  std::size_t rowBytes;
};

// Reads up to the pixels. Returns false on a libpng error; sets size.width
// to 0 when the picture is too large to be read on. No objects with
// destructors live in this frame, since an error long-jumps into it.
bool ReadHeader(png_structp png, png_infop info, PngInput& input, std::int32_t maxSide,
                PictureSize& size) {
  if (setjmp(png_jmpbuf(png)) != 0) {
    return false;
  }
  png_set_read_fn(png, &input, TakeBytes);
  BeStrict(png, input);
  png_read_info(png, info);
  size.width = png_get_image_width(png, info);
  size.height = png_get_image_height(png, info);
  if (size.width > static_cast<png_uint_32>(maxSide) ||
      size.height > static_cast<png_uint_32>(maxSide)) {
    return true;
  }
  ConvertToRgb(png, info);
  size.rowBytes = png_get_rowbytes(png, info);
  return true;
}

bool ReadPixels(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png)) != 0) {
    return false;
  }
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

std::vector<PngText> TextsOf(png_structp png, png_infop info) {
  png_textp chunks = nullptr;
  const int count = png_get_text(png, info, &chunks, nullptr);
  std::vector<PngText> texts;
  for (int i = 0; i < count; ++i) {
    const png_text& chunk = chunks[i];
    const bool utf8 = chunk.compression >= PNG_ITXT_COMPRESSION_NONE;
    const std::size_t length = utf8 ? chunk.itxt_length : chunk.text_length;
    texts.push_back({chunk.key, std::string(chunk.text != nullptr ? chunk.text : "", length), utf8,
                     chunk.compression == PNG_TEXT_COMPRESSION_zTXt ||
                         chunk.compression == PNG_ITXT_COMPRESSION_zTXt});
  }
  return texts;
}

PngReadResult Refuse(std::string message) { return {std::nullopt, std::move(message)}; }

// "256 MiB", or the bytes where they are not whole mebibytes.
std::string BytesText(std::size_t bytes) {
  constexpr std::size_t kMebibyte = std::size_t{1024} * 1024;
  return bytes % kMebibyte == 0 ? std::to_string(bytes / kMebibyte) + " MiB"
                                : std::to_string(bytes) + " bytes";
}

PngReadResult Damaged(const PngInput& input) {
  if (input.tooMuchText) {
    return Refuse("the PNG file's text chunks hold more than " + BytesText(input.maxTextBytes) +
                  " of text");
  }
  if (input.tooManyTexts) {
    return Refuse("the PNG file has more than " + std::to_string(MaxPngTextChunks) +
                  " text chunks");
  }
  if (input.endedEarly) {
    return Refuse("the PNG file ends early (it is truncated)");
  }
  return Refuse(std::string("the PNG file is damaged: ") + input.error);
}

std::string SizeText(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace

PngReadResult ReadPng(std::string_view bytes, std::int32_t maxSide, std::size_t maxTextBytes) {
  if (bytes.size() < kSignatureSize ||
      png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, kSignatureSize) != 0) {
    return Refuse("not a PNG file");
  }
  PngInput input{.data = bytes.data(), .size = bytes.size(), .maxTextBytes = maxTextBytes};
  PngReadHandle handle(input);
  if (handle.info() == nullptr) {
    return Refuse("cannot start the PNG decoder");
  }
  PictureSize size{};
  if (!ReadHeader(handle.png(), handle.info(), input, maxSide, size)) {
    return Damaged(input);
  }
  if (size.width > static_cast<png_uint_32>(maxSide) ||
      size.height > static_cast<png_uint_32>(maxSide)) {
    return Refuse(
        "the picture is " + SizeText(size.width, size.height) + " pixels, larger than the " +
        SizeText(static_cast<std::uint64_t>(maxSide), static_cast<std::uint64_t>(maxSide)) +
        " that can be read");
  }
  if (size.rowBytes != std::size_t{size.width} * 3) {
    return Refuse("the PNG file's pixel format cannot be converted to RGB");
  }
  DecodedPicture picture;
  std::vector<png_bytep> rows;
  try {
    picture.rgb.resize(size.rowBytes * size.height);
    rows.resize(size.height);
  } catch (const std::bad_alloc&) {
    return Refuse("not enough memory for a picture of " + SizeText(size.width, size.height) +
                  " pixels");
  }
  for (std::size_t y = 0; y < rows.size(); ++y) {
    rows[y] = picture.rgb.data() + y * size.rowBytes;
  }
  if (!ReadPixels(handle.png(), handle.info(), rows.data())) {
    return Damaged(input);
  }
  picture.width = static_cast<std::int32_t>(size.width);
  picture.height = static_cast<std::int32_t>(size.height);
  picture.texts = TextsOf(handle.png(), handle.info());
  return {std::move(picture), {}};
}

std::optional<std::string> FindPngText(const std::vector<PngText>& texts,
                                       std::string_view keyword) {
  for (const auto& text : texts) {
    if (text.keyword == keyword) {
      return text.text;
    }
  }
  return std::nullopt;
}

}  // namespace chaosplane::files
