#include "session/huge_page_object.h"

#include <sys/mman.h>

namespace chaosplane::session {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} * 1024 * 1024;

}  // namespace

void* AllocateOnHugePages(std::size_t size) {
  const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
  void* memory = std::aligned_alloc(kHugePage, rounded);
  if (memory == nullptr) {
    throw std::bad_alloc();
  }
  // Only advice: without huge pages the memory is simply ordinary pages.
  ::madvise(memory, rounded, MADV_HUGEPAGE);
  return memory;
}

}  // namespace chaosplane::session
