// SPDX-License-Identifier: MIT
#include "core/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstring>

namespace chaosplane {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} * 1024 * 1024;

}  // namespace

void* AllocateOnHugePages(std::size_t size) {
  const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
  void* memory = std::aligned_alloc(kHugePage, rounded);
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  // The one POSIX call in core/, and only advice: where the system has no
  // transparent huge pages, or declines, the memory is ordinary pages.
  ::madvise(memory, rounded, MADV_HUGEPAGE);
  return memory;
}

void ClaimPages(std::int32_t* cells, std::size_t count) {
  constexpr std::size_t kCellsPerPage = 4096 / sizeof(std::int32_t);
  // Through a volatile pointer: the store must happen though it writes what
  // is there.
  volatile std::int32_t* const page = cells;
  for (std::size_t cell = 0; cell < count; cell += kCellsPerPage) {
    page[cell] = 0;
  }
}

std::unique_ptr<CountGrid> MakeCountGridOnHugePages(std::int32_t side) {
  const std::size_t bytes = CountGrid::BytesFor(side);
  // Zeroed by calloc, which for a big grid takes fresh pages that the system
  // zeroes as they are first touched, during the walk and on the thread that
  // counts there, instead of a pass over the whole grid here. The huge pages
  // are asked for on the whole 2 MB pages inside.
  auto* cells = static_cast<std::int32_t*>(std::calloc(bytes, 1));
  if (cells == nullptr) {
    throw std::bad_alloc();
  }
  const auto start = reinterpret_cast<std::uintptr_t>(cells);
  const std::uintptr_t first = (start + kHugePage - 1) / kHugePage * kHugePage;
  const std::uintptr_t last = (start + bytes) / kHugePage * kHugePage;
  if (last > first) {
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
  return std::make_unique<CountGrid>(side, cells, [](std::int32_t* memory) { std::free(memory); });
}

}  // namespace chaosplane
