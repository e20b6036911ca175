// SPDX-License-Identifier: MIT
#include "core/huge_pages.h"

#include <sys/mman.h>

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

std::unique_ptr<CountGrid> MakeCountGridOnHugePages(std::int32_t side) {
  const std::size_t bytes = CountGrid::BytesFor(side);
  auto* cells = static_cast<std::int32_t*>(AllocateOnHugePages(bytes));
  std::memset(cells, 0, bytes);
  return std::make_unique<CountGrid>(side, cells, [](std::int32_t* memory) { std::free(memory); });
}

}  // namespace chaosplane
