// SPDX-License-Identifier: MIT
#include "session/recipe_cursor.h"

namespace chaosplane::session {
namespace {

// The bytes that end a number or literal: blanks and JSON's punctuation.
bool EndsBareToken(char byte) {
  // Blanks and JSON's punctuation end a bare token. A quote also ends one, but Count tests for it
  // on its own, because a quote opens a string instead of returning to None.
  switch (byte) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
    case '{':
    case '}':
    case '[':
    case ']':
    case ',':
    case ':':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string RecipeTooLargeText() {
  return "the recipe is larger than " + std::to_string(MaxRecipeBytes / (1024 * 1024)) + " MiB";
}

void RecipeCursor::Refill() {
  piece_ = text_.NextPiece();
  at_ = 0;
}

void RecipeCursor::Count(char byte) {
  // Every byte handed on is counted, so a text of exactly MaxRecipeBytes passes and the byte after
  // it throws.
  if (++total_ > MaxRecipeBytes) {
    throw RecipeLimitError(RecipeTooLargeText());
  }
  // Inside a string, only an unescaped quote ends it. Escape takes exactly one byte, so the quote
  // in \" does not close the string. Outside a string, a quote opens one, a delimiter ends a bare
  // token, and any other byte starts or continues a bare token.
  switch (token_) {
    case Token::String:
      token_ = byte == '"' ? Token::None : byte == '\\' ? Token::Escape : Token::String;
      break;
    case Token::Escape:
      token_ = Token::String;
      break;
    case Token::None:
    case Token::Bare:
      if (byte == '"' || EndsBareToken(byte)) {
        token_ = byte == '"' ? Token::String : Token::None;
        tokenBytes_ = 0;
        return;
      }
      token_ = Token::Bare;
      break;
  }
  // A string's count covers the bytes between its quotes, backslashes included. For example,
  // "a\"b" counts 4, since neither the opening nor the closing quote is counted.
  if (token_ != Token::None && ++tokenBytes_ > MaxRecipeTokenBytes) {
    throw RecipeLimitError("the recipe has a string or number longer than " +
                           std::to_string(MaxRecipeTokenBytes / 1024) + " KiB");
  }
}

}  // namespace chaosplane::session
