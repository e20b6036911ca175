// SPDX-License-Identifier: MIT
#include "session/recipe_file.h"

#include "files/file_reader.h"
#include "files/png_reader.h"
#include "session/file_kind.h"
#include "session/recipe_cursor.h"

namespace chaosplane::session {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// The PNG path must accept any recipe the text parser accepts, so a picture's text chunks must be
// able to hold the longest recipe.
static_assert(files::MaxPngTextBytes >= MaxRecipeBytes,
              "a picture's text chunks can hold the longest recipe");

// A file's pieces as a recipe's text; a failure to read is thrown as
// FileFailed, which ends the parsing.
struct FileFailed {};
// Turns a read error into an exception so that ParseRecipe stops at once. FileFailed is its own
// type, apart from RecipeLimitError, so ReadRecipeFile can report it as the file's own failure.
class FileText : public RecipeText {
 public:
  explicit FileText(files::FileInPieces& file) : file_(file) {}
  std::string_view NextPiece() override {
    const std::string_view piece = file_.NextPiece();
    if (!file_.Error().empty()) {
      throw FileFailed{};
    }
    return piece;
  }

 private:
  files::FileInPieces& file_;
};

// The start of the file, as far as it tells what kind of file it is: up to
// its first byte that is not a blank, or its PNG signature.
std::string KindBytes(files::FileInPieces& file) {
  std::string start;
  // Each piece adds at most its first signature-length bytes, then the first non-blank byte. For
  // example, a first piece "  {\"action" gives its first 8 bytes plus "{". Pieces holding only
  // blanks are appended as well, up to 8 bytes each.
  for (std::string_view piece = file.NextPiece(); !piece.empty(); piece = file.NextPiece()) {
    start.append(piece.substr(0, kPngSignature.size()));
    const std::size_t first = piece.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos) {
      start.append(piece.substr(first, 1));
      break;
    }
  }
  return start;
}

RecipeFileRead FileFailure(const files::FileInPieces& file) {
  return {{std::nullopt, file.Error()}, true};
}

}  // namespace

files::PngText RecipeChunk(const Recipe& recipe) {
  return {std::string(RecipeKeyword), SerializeRecipe(recipe), true, true};
}

ParsedRecipe ParseRecipeFile(std::string_view bytes) {
  // Bytes that do not open with the PNG signature are parsed as JSON, whatever else they hold.
  if (bytes.substr(0, kPngSignature.size()) != kPngSignature) {
    return ParseRecipe(bytes);
  }
  const files::PngReadResult png = files::ReadPng(bytes);
  if (!png.picture) {
    return {std::nullopt, png.error};
  }
  const auto text = files::FindPngText(png.picture->texts, RecipeKeyword);
  if (!text) {
    return {std::nullopt,
            "the PNG file holds no recipe (no \"" + std::string(RecipeKeyword) + "\" text chunk)"};
  }
  ParsedRecipe parsed = ParseRecipe(*text);
  // pictureSide is set only for a square picture; otherwise it stays empty.
  if (png.picture->width == png.picture->height) {
    parsed.pictureSide = png.picture->width;
  }
  return parsed;
}

RecipeFileRead ReadRecipeFile(const std::string& path) {
  files::FileInPieces file(path, MaxRecipeFileBytes);
  const std::string start = KindBytes(file);
  // A read error found while sniffing is reported as the file's failure before the kind is judged.
  if (!file.Error().empty()) {
    return FileFailure(file);
  }
  if (const auto unknown = UnknownFileKind(start)) {
    return {{std::nullopt, *unknown}, false};
  }
  // KindBytes consumed pieces, so the file must go back to its start before either reader begins.
  file.Rewind();
  if (start.starts_with(kPngSignature)) {
    // A PNG is read whole, because ReadPng takes all its bytes at once.
    const files::FileContent whole = files::ReadRest(file);
    if (!whole.bytes) {
      return {{std::nullopt, whole.error}, true};
    }
    return {ParseRecipeFile(*whole.bytes), false, true};
  }
  // Refuses an oversized JSON file by its size, before any byte is parsed. The cursor still counts
  // the bytes as they are read.
  if (file.Size() > MaxRecipeBytes) {
    return {{std::nullopt, RecipeTooLargeText()}, false};
  }
  FileText text(file);
  try {
    // Only FileFailed is caught here. Limit refusals come back inside ParsedRecipe's error.
    return {ParseRecipe(text), false};
  } catch (const FileFailed&) {
    return FileFailure(file);
  }
}

}  // namespace chaosplane::session
