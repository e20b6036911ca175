// SPDX-License-Identifier: MIT
#include "files/ifs_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "files/file_reader.h"
#include "files/printable_text.h"

namespace chaosplane::files {
namespace {

// The newline is not among these: Scan splits the text at each '\n' before any line reaches these
// checks.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
// Commas separate only numbers inside an entry; outside one, Trimmed strips blanks alone, so a
// comma there is part of the text read as a header.
bool IsSeparator(char c) { return IsBlank(c) || c == ','; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// Only ASCII letters are folded, so the comparison never depends on the locale; any other byte
// compares as it stands.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string LineText(std::int32_t line) { return "line " + std::to_string(line); }

// The number a token holds, or why it holds none. A '+' sign is taken as
// well as a '-'; the digits are read as C reads them, whatever the locale.
struct Number {
  double value = 0.0;
  std::string fault;
};

// std::from_chars takes no leading '+', so one is dropped first, but not before a '-': "+0.5"
// reads as 0.5, while "+-5" and a lone "+" stay whole and fail as not a number.
Number ParseNumber(std::string_view token, std::int32_t line) {
  std::string_view digits = token;
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') {
    digits.remove_prefix(1);
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The token must be used up entirely, so "1.5x" or "0.5.2" is refused rather than read as its
  // prefix.
  const bool whole = end == digits.data() + digits.size() && !digits.empty();
  if (error == std::errc::result_out_of_range && whole) {
    return {0.0, LineText(line) + " has " + QuotedText(token) +
                     ", beyond the range of a double-precision number"};
  }
  if (error != std::errc() || !whole) {
    return {0.0, LineText(line) + " has " + QuotedText(token) + ", not a number"};
  }
  // from_chars accepts "inf" and "nan" as doubles, which the checks above let through.
  if (!std::isfinite(value)) {
    return {0.0, LineText(line) + " has " + QuotedText(token) + ", not a finite number"};
  }
  return {value, {}};
}

// The entry's maps from its numbers, or its fault.
struct Numbered {
  double value;
  std::int32_t line;
};

// count is how many numbers the entry holds: numbers keeps no more of them
// than the most maps take.
void MakeMaps(IfsEntry& entry, const std::vector<Numbered>& numbers, std::size_t count) {
  // The 3-D fault is set first and overrides any other; AddNumber skips a 3-D entry's numbers, so
  // it has no number fault of its own.
  if (entry.threeD) {
    entry.fault = "a 3-D entry, which cannot be drawn";
    return;
  }
  if (!entry.fault.empty()) {
    return;
  }
  // An earlier number fault has already returned above, so count reflects every token of a
  // faultless entry.
  if (count == 0) {
    entry.fault = "it holds no numbers";
    return;
  }
  if (count % IfsNumbersPerMap != 0) {
    entry.fault = "it holds " + std::to_string(count) +
                  " numbers, not a multiple of 7 (a b c d e f p for each map)";
    return;
  }
  // Past this check count is at most 700 and equals numbers.size(), so the loop below reads only
  // whole maps; 707 numbers give 101 maps and are refused here.
  if (count / IfsNumbersPerMap > MaxIfsMaps) {
    entry.fault = "it holds " + std::to_string(count / IfsNumbersPerMap) + " maps, more than " +
                  std::to_string(MaxIfsMaps);
    return;
  }
  for (std::size_t first = 0; first < numbers.size(); first += IfsNumbersPerMap) {
    IfsMap map;
    for (std::size_t i = 0; i < map.coefficients.size(); ++i) {
      map.coefficients[i] = numbers[first + i].value;
    }
    // Index 6 is p, after the six coefficients a to f.
    const Numbered& p = numbers[first + 6];
    if (!(p.value >= 0.0 && p.value <= 1.0)) {
      entry.fault = LineText(p.line) + ": map " + std::to_string(first / IfsNumbersPerMap + 1) +
                    "'s probability must be from 0 to 1";
      // Maps built for earlier groups are dropped, so an entry with a fault never keeps part of
      // its maps.
      entry.maps.clear();
      return;
    }
    map.probability = p.value;
    entry.maps.push_back(map);
  }
}

// Reads the text line by line: outside an entry each line that is not blank
// or a comment opens one with "name {"; inside, the tokens are numbers until
// "}", after which the rest of the line is read as outside again.
class IfsScanner {
 public:
  explicit IfsScanner(std::string_view text) : text_(text) {}

  // The bound includes text_.size() so a text ending in '\n', or an empty text, still yields one
  // final empty line; scanning stops at the first error.
  IfsContent Scan() {
    std::int32_t line = 0;
    for (std::size_t start = 0; start <= text_.size() && content_.error.empty();) {
      // find gives npos on the last line; capping it at the size makes the next start size + 1,
      // which ends the loop.
      const std::size_t newline = std::min(text_.find('\n', start), text_.size());
      std::string_view body = text_.substr(start, newline - start);
      // Everything after the first ';' is a comment, so a '}' behind it does not close the entry.
      body = body.substr(0, body.find(';'));
      ++line;
      ScanLine(body, line);
      start = newline + 1;
    }
    if (content_.error.empty() && open_) {
      content_.error = "entry " + QuotedText(entry_.name) + " at " + LineText(entry_.line) +
                       " has no closing '}'";
    }
    // On an error the entries already closed are dropped too, so callers get all of the file or
    // none of it.
    if (!content_.error.empty()) {
      content_.entries.clear();
    }
    return std::move(content_);
  }

 private:
  // One line may close an entry and open another, as in "a { 1 } b {", and an open entry carries
  // over to the following lines; each pass either consumes text or returns.
  void ScanLine(std::string_view body, std::int32_t line) {
    while (content_.error.empty()) {
      if (!open_) {
        body = Trimmed(body);
        if (body.empty()) {
          return;
        }
        body = OpenEntry(body, line);
        continue;
      }
      while (!body.empty() && IsSeparator(body.front())) {
        body.remove_prefix(1);
      }
      if (body.empty()) {
        return;
      }
      // A token also ends at '}', so "0.5}" is the number 0.5 followed by the close.
      if (body.front() == '}') {
        CloseEntry();
        body.remove_prefix(1);
        continue;
      }
      std::size_t length = 0;
      while (length < body.size() && !IsSeparator(body[length]) && body[length] != '}') {
        ++length;
      }
      AddNumber(body.substr(0, length), line);
      body.remove_prefix(length);
    }
  }

  // "name {" or "name (3D) {": returns what follows the '{'.
  std::string_view OpenEntry(std::string_view body, std::int32_t line) {
    // Without a '{' the error is set and an empty rest is returned; the loop in ScanLine then
    // stops on the error.
    const std::size_t brace = body.find('{');
    if (brace == std::string_view::npos) {
      content_.error = LineText(line) + " has " + QuotedText(body) +
                       " outside an entry; an entry starts with its name and '{' on one line";
      return {};
    }
    std::string_view header = Trimmed(body.substr(0, brace));
    entry_ = IfsEntry{};
    entry_.line = line;
    // "Fern (3D) {" and "fern(3d){" both give a 3-D entry named as written before the suffix; a
    // header of only "(3D)" leaves the name empty and is refused.
    constexpr std::string_view kThreeD = "(3d)";
    if (header.size() >= kThreeD.size() &&
        SameIgnoringCase(header.substr(header.size() - kThreeD.size()), kThreeD)) {
      entry_.threeD = true;
      header = Trimmed(header.substr(0, header.size() - kThreeD.size()));
    }
    if (header.empty()) {
      content_.error = LineText(line) + " has a '{' without an entry name before it";
      return {};
    }
    if (std::any_of(header.begin(), header.end(), IsBlank)) {
      content_.error = LineText(line) + " names an entry " + QuotedText(header) +
                       "; a name is one word, followed by '{' or '(3D) {'";
      return {};
    }
    entry_.name = std::string(header);
    open_ = true;
    numbers_.clear();
    count_ = 0;
    return body.substr(brace + 1);
  }

  // Parsing stops at the first bad token, while later tokens still move the scanner on to the '}'.
  void AddNumber(std::string_view token, std::int32_t line) {
    if (!entry_.fault.empty() || entry_.threeD) {
      return;  // the first fault is the one told; a 3-D entry's numbers are not read
    }
    Number number = ParseNumber(token, line);
    if (!number.fault.empty()) {
      entry_.fault = std::move(number.fault);
      return;
    }
    // More numbers than the most maps take are only counted.
    if (numbers_.size() < MaxIfsMaps * IfsNumbersPerMap) {
      numbers_.push_back({number.value, line});
    }
    // count_ keeps growing past the stored cap, so MakeMaps can report the real number of maps.
    ++count_;
  }

  void CloseEntry() {
    // An entry is kept even with a fault, so a listing can show why it was refused.
    MakeMaps(entry_, numbers_, count_);
    content_.entries.push_back(std::move(entry_));
    entry_ = IfsEntry{};
    numbers_.clear();
    count_ = 0;
    open_ = false;
  }

  std::string_view text_;
  IfsContent content_;
  IfsEntry entry_;
  std::vector<Numbered> numbers_;
  std::size_t count_ = 0;
  bool open_ = false;
};

std::string Refusal(const std::string& path, const std::string& what) {
  return "cannot read " + QuotedText(path) + ": " + what;
}

std::string EntryRefusal(const std::string& path, const IfsEntry& entry) {
  return Refusal(
      path, "entry " + QuotedText(entry.name) + " at " + LineText(entry.line) + ": " + entry.fault);
}

}  // namespace

IfsContent ParseIfs(std::string_view text) { return IfsScanner(text).Scan(); }

IfsRead FindIfsEntry(std::string_view text, const std::string& path,
                     const std::optional<std::string>& name) {
  IfsContent content = ParseIfs(text);
  // A fault that stops the text from splitting refuses the whole file, even when the named entry
  // itself is sound.
  if (!content.error.empty()) {
    return {std::nullopt, Refusal(path, content.error)};
  }
  if (content.entries.empty()) {
    return {std::nullopt, Refusal(path, "it holds no entry")};
  }
  // Without a name the first entry is taken even when it is 3-D or faulty; the result is then a
  // refusal, not the next entry.
  auto found = content.entries.begin();
  if (name) {
    // Names are not checked for duplicates; the first case-insensitive match wins.
    found = std::find_if(
        content.entries.begin(), content.entries.end(),
        [&name](const IfsEntry& entry) { return SameIgnoringCase(entry.name, *name); });
    if (found == content.entries.end()) {
      return {std::nullopt, Refusal(path, "it has no entry named " + QuotedText(*name))};
    }
  }
  if (!found->fault.empty()) {
    return {std::nullopt, EntryRefusal(path, *found)};
  }
  return {std::move(*found), {}};
}

IfsRead ReadIfsEntry(const std::string& path, const std::optional<std::string>& name) {
  const FileContent file = ReadWholeFile(path, MaxIfsBytes);
  // ReadWholeFile's message already names the file, so it is passed on as is.
  if (!file.bytes) {
    return {std::nullopt, file.error};
  }
  return FindIfsEntry(*file.bytes, path, name);
}

IfsListing ListIfsFile(const std::string& path) {
  const FileContent file = ReadWholeFile(path, MaxIfsBytes);
  if (!file.bytes) {
    return {std::nullopt, file.error};
  }
  const IfsContent content = ParseIfs(*file.bytes);
  if (!content.error.empty()) {
    return {std::nullopt, Refusal(path, content.error)};
  }
  std::string text;
  for (const IfsEntry& entry : content.entries) {
    // Names come from outside, so they go through PrintableText before they reach the listing.
    text += PrintableText(entry.name) + " ";
    if (entry.threeD) {
      text += "3-D\n";
    } else if (!entry.fault.empty()) {
      text += "refused: " + entry.fault + "\n";
    } else {
      text += std::to_string(entry.maps.size()) + "\n";
    }
  }
  return {std::move(text), {}};
}

}  // namespace chaosplane::files
