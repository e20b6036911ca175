// SPDX-License-Identifier: MIT
#include "files/palette_file.h"

#include <algorithm>
#include <cctype>

#include "files/file_reader.h"
#include "files/printable_text.h"

namespace chaosplane::files {
namespace {

constexpr std::string_view GimpHeader = "GIMP Palette";
constexpr std::string_view Blanks = " \t\r\f\v";

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// A value as a message shows it: quoted, printable, and short.
std::string Shown(std::string_view value) {
  constexpr std::size_t kLongest = 20;
  if (value.size() > kLongest) {
    return QuotedText(value.substr(0, kLongest)) + "...";
  }
  return QuotedText(value);
}

// Reads the file's text line by line and keeps the colours; the first fault
// ends the reading with its line number.
class PaletteParser {
 public:
  PaletteParser(std::string_view text, const std::string& name) : text_(text), name_(name) {}

  PaletteFileContent Parse() {
    const bool gimp = Trimmed(NextLine()) == GimpHeader;
    if (!gimp && name_.size() >= 4 && EndsWithGpl()) {
      return Fault("a GIMP palette starts with the line \"GIMP Palette\"");
    }
    if (!gimp) {
      Restart();
    }
    bool inHeader = gimp;
    while (!AtEnd()) {
      const std::string_view line = NextLine();
      const std::string_view content = Trimmed(line);
      if (content.empty() || (gimp && content.front() == '#')) {
        continue;
      }
      if (inHeader && (content.starts_with("Name:") || content.starts_with("Columns:"))) {
        continue;
      }
      inHeader = false;
      if (!ReadColor(content, gimp)) {
        return {std::nullopt, error_};
      }
      if (colors_.size() > MaxPaletteColors) {
        return Fault("the palette has more than " + std::to_string(MaxPaletteColors) + " colours");
      }
    }
    if (colors_.empty()) {
      return Fault("the file ends before its first colour");
    }
    return {std::move(colors_), {}};
  }

 private:
  bool AtEnd() const { return position_ >= text_.size(); }

  std::string_view NextLine() {
    const std::size_t end = std::min(text_.find('\n', position_), text_.size());
    const std::string_view line = text_.substr(position_, end - position_);
    position_ = end + 1;
    ++lineNumber_;
    return line;
  }

  void Restart() {
    position_ = 0;
    lineNumber_ = 0;
  }

  bool EndsWithGpl() const {
    std::string tail = name_.substr(name_.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".gpl";
  }

  PaletteFileContent Fault(const std::string& what) { return {std::nullopt, Message(what)}; }

  std::string Message(const std::string& what) const {
    return "cannot read " + QuotedText(name_) + ": line " +
           std::to_string(std::max(lineNumber_, 1)) + ": " + what;
  }

  // One channel from the start of rest: decimal digits, 0 to 255. A GIMP
  // palette's channel, and the first two of a .map line, end at a blank or at
  // the end of the line; the third of a .map line ends at its last digit.
  bool ReadChannel(std::string_view& rest, bool endsAtBlank, std::uint8_t& channel) {
    rest = rest.substr(std::min(rest.find_first_not_of(Blanks), rest.size()));
    if (rest.empty()) {
      error_ = Message("a colour needs three channels");
      return false;
    }
    const std::string_view token =
        rest.substr(0, std::min(rest.find_first_of(Blanks), rest.size()));
    std::size_t digits = 0;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])) != 0) {
      ++digits;
    }
    const std::size_t end = endsAtBlank ? token.size() : digits;
    // Leading zeros are allowed; the value is read no further than past 255.
    int value = 0;
    for (std::size_t i = 0; i < digits && value <= 255; ++i) {
      value = value * 10 + (rest[i] - '0');
    }
    if (digits == 0 || digits != end || value > 255) {
      error_ = Message(Shown(token) + " is not a channel value from 0 to 255");
      return false;
    }
    channel = static_cast<std::uint8_t>(value);
    rest = rest.substr(end);
    return true;
  }

  bool ReadColor(std::string_view content, bool gimp) {
    PaletteColor color{};
    std::string_view rest = content;
    for (std::size_t ch = 0; ch < 3; ++ch) {
      if (!ReadChannel(rest, gimp || ch < 2, color[ch])) {
        return false;
      }
    }
    colors_.push_back(color);
    return true;
  }

  std::string_view text_;
  std::string name_;
  std::size_t position_ = 0;
  int lineNumber_ = 0;
  std::vector<PaletteColor> colors_;
  std::string error_;
};

}  // namespace

PaletteFileContent ParsePaletteText(std::string_view text, const std::string& name) {
  return PaletteParser(text, name).Parse();
}

PaletteFileContent ReadPaletteFile(const std::filesystem::path& path) {
  const FileContent file = ReadWholeFile(path.string(), MaxPaletteFileBytes);
  if (!file.bytes) {
    return {std::nullopt, file.error};
  }
  return ParsePaletteText(*file.bytes, path.string());
}

}  // namespace chaosplane::files
