// SPDX-License-Identifier: MIT
// Preloaded into chaosplane-render by tests: a removal (unlink, unlinkat,
// rmdir, remove) of a path that holds CHAOSPLANE_FAULT_PATH fails with EIO,
// or, with CHAOSPLANE_FAULT_SIGNAL=N, raises signal N first and then happens.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace {

// Whether the removal of path fails; raises the signal asked for instead.
bool Faulted(const char* path) {
  const char* part = std::getenv("CHAOSPLANE_FAULT_PATH");
  if (part == nullptr || path == nullptr || std::strstr(path, part) == nullptr) {
    return false;
  }
  if (const char* signal = std::getenv("CHAOSPLANE_FAULT_SIGNAL")) {
    std::raise(std::atoi(signal));
    return false;
  }
  errno = EIO;
  return true;
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int unlink(const char* path) {
  static const auto real = Real<int (*)(const char*)>("unlink");
  return Faulted(path) ? -1 : real(path);
}

extern "C" int rmdir(const char* path) {
  static const auto real = Real<int (*)(const char*)>("rmdir");
  return Faulted(path) ? -1 : real(path);
}

extern "C" int remove(const char* path) {
  static const auto real = Real<int (*)(const char*)>("remove");
  return Faulted(path) ? -1 : real(path);
}

extern "C" int unlinkat(int directory, const char* path, int flags) {
  static const auto real = Real<int (*)(int, const char*, int)>("unlinkat");
  return Faulted(path) ? -1 : real(directory, path, flags);
}
