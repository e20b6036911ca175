// SPDX-License-Identifier: MIT
#include "files/printable_text.h"

#include <array>
#include <cstddef>

namespace chaosplane::files {
namespace {

// Writes a backslash, "x" and two lowercase hex digits, high nibble first: byte 0x1B becomes \x1b.
void AppendHexEscape(std::string& out, unsigned char byte) {
  constexpr std::array<char, 16> kDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                            '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
  out += "\\x";
  out += kDigits[byte >> 4U];
  out += kDigits[byte & 0x0FU];
}

// Continuation bytes have the bit pattern 10xxxxxx, that is 0x80..0xBF.
bool IsContinuation(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// The length of the valid UTF-8 sequence of two or more bytes that starts at
// text[at], or 0 when there is none there (overlong forms and surrogates are
// not valid). The C1 controls U+0080..U+009F count as not printable.
std::size_t MultiByteLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  // Only the second byte gets these narrower bounds. Bytes after it need only be continuation
  // bytes.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    if (lead == 0xC2) {
      low = 0xA0;  // past the C1 controls
    }
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After 0xE0, a second byte below 0xA0 would be an overlong form. After 0xED, one above 0x9F
    // would encode a surrogate.
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // After 0xF0, a second byte below 0x90 would be overlong. After 0xF4, one above 0x8F would go
    // past U+10FFFF.
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  // The length is checked before byte(1) is read, so a sequence cut short by the end of the text
  // is never read past. Since at < size, the subtraction cannot wrap.
  if (text.size() - at < length || byte(1) < low || byte(1) > high) {
    return 0;
  }
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsContinuation(byte(i))) {
      return 0;
    }
  }
  return length;
}

std::string Escaped(std::string_view text, bool escapeQuote) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x80) {
      const std::size_t length = MultiByteLength(text, at);
      // An invalid lead escapes only that one byte, and decoding resumes at the next byte. A lone
      // 0xFF becomes \xff.
      if (length == 0) {
        AppendHexEscape(out, byte);
        ++at;
      } else {
        out.append(text.substr(at, length));
        at += length;
      }
      continue;
    }
    ++at;
    // Backslashes are doubled so that literal text cannot pass for an escape. The single quote is
    // escaped only when quoting.
    if (byte == '\\' || (escapeQuote && byte == '\'')) {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      AppendHexEscape(out, byte);
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

}  // namespace

std::string PrintableText(std::string_view text) { return Escaped(text, false); }

// The quotes wrap escaped text, so an inner quote cannot end it: it's becomes 'it\'s'.
std::string QuotedText(std::string_view text) {
  std::string quoted(1, '\'');
  quoted += Escaped(text, true);
  quoted += '\'';
  return quoted;
}

}  // namespace chaosplane::files
