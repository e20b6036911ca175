// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "core/count_grid.h"

namespace chaosplane {

// Memory of at least size bytes, aligned to and asked for on transparent huge
// pages where the system offers them. Touching a fresh megabyte page by page
// costs milliseconds of page faults; one huge page costs a fraction of that.
// Release it with std::free. Throws std::bad_alloc when there is no memory.
void* AllocateOnHugePages(std::size_t size);

// A zeroed count grid of that side on huge pages where the system offers
// them; a big grid's pages are zeroed as they are first touched. Throws
// std::bad_alloc when there is no memory.
std::unique_ptr<CountGrid> MakeCountGridOnHugePages(std::int32_t side);

// Writes a zero to each page of the cells, which must all be zero. A fresh
// page that is read first is the system's shared page of zeros, and the
// first count written to it then replaces it; while other threads of the
// process run, that replacement stops them all to flush their address
// caches. Written first, the page is the thread's own at once.
void ClaimPages(std::int32_t* cells, std::size_t count);

template <typename T>
struct HugePageDelete {
  void operator()(T* object) const {
    object->~T();
    std::free(object);
  }
};

template <typename T>
using HugePagePtr = std::unique_ptr<T, HugePageDelete<T>>;

// A large object (the plane, the picture) that is written all over at once.
template <typename T, typename... Arguments>
HugePagePtr<T> MakeOnHugePages(Arguments&&... arguments) {
  void* memory = AllocateOnHugePages(sizeof(T));
  try {
    return HugePagePtr<T>(new (memory) T(std::forward<Arguments>(arguments)...));
  } catch (...) {
    std::free(memory);
    throw;
  }
}

}  // namespace chaosplane
