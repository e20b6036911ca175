// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#include "session/recipe.h"

namespace chaosplane::session {

// A refusal found while the text is read; the parser reports its message.
struct RecipeLimitError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "the recipe is larger than 256 MiB"
std::string RecipeTooLargeText();

// Hands the parser a recipe's text a byte at a time, piece by piece, and
// refuses it (throws RecipeLimitError) as soon as the text passes
// MaxRecipeBytes or a string or number passes MaxRecipeTokenBytes: the
// parser keeps a whole token before it hands it on, so a token's length is
// bounded here, before it is kept.
class RecipeCursor {
 public:
  explicit RecipeCursor(RecipeText& text) : text_(text) {}

  bool AtEnd() {
    if (at_ == piece_.size()) {
      Refill();
    }
    return at_ == piece_.size();
  }
  char Current() const { return piece_[at_]; }
  void Advance() {
    Count(piece_[at_]);
    ++at_;
  }

 private:
  enum class Token { None, String, Escape, Bare };

  void Refill();
  void Count(char byte);

  RecipeText& text_;
  std::string_view piece_;
  std::size_t at_ = 0;
  std::size_t total_ = 0;
  Token token_ = Token::None;
  std::size_t tokenBytes_ = 0;
};

// An input iterator over a cursor, as the JSON parser takes one; a default
// one is the end.
class RecipeIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  RecipeIterator() = default;
  explicit RecipeIterator(RecipeCursor& cursor) : cursor_(&cursor) {}

  char operator*() const { return cursor_->Current(); }
  RecipeIterator& operator++() {
    cursor_->Advance();
    return *this;
  }
  friend bool operator==(const RecipeIterator& a, const RecipeIterator& b) {
    return a.AtEnd() == b.AtEnd();
  }

 private:
  bool AtEnd() const { return cursor_ == nullptr || cursor_->AtEnd(); }

  RecipeCursor* cursor_ = nullptr;
};

}  // namespace chaosplane::session
