// SPDX-License-Identifier: MIT
#pragma once

#include <new>

namespace chaosplane::session {

// A lack of memory that names what the memory was for. The message is a
// literal, so that telling it takes no memory.
class OutOfMemory : public std::bad_alloc {
 public:
  // message: "out of memory: no room for ...".
  explicit OutOfMemory(const char* message) noexcept : message_(message) {}
  const char* what() const noexcept override { return message_; }

 private:
  const char* message_;
};

// The message for any lack of memory: its own, where it names what the
// memory was for, else the fallback.
inline const char* OutOfMemoryText(const std::bad_alloc& error, const char* fallback) noexcept {
  return dynamic_cast<const OutOfMemory*>(&error) != nullptr ? error.what() : fallback;
}

}  // namespace chaosplane::session
