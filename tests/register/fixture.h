#pragma once
// Shared helpers of the register tests: a scratch folder and file access.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/member.h"
#include "tests/common/temp_folder.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VORNA_REGISTER_TESTS_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VORNA_REGISTER_TESTS_ASAN 1
#endif
#ifdef VORNA_REGISTER_TESTS_ASAN
// Memory limits cannot be used under the address sanitizer, whose shadow
// memory takes terabytes, nor under the thread sanitizer, whose allocator
// ends the process at the limit instead of failing the allocation.
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

// Limits the writable private memory of the calling process (a forked
// child) to what it has now plus extra bytes, so that allocations start to
// fail. Address space the allocator has reserved but not yet made writable
// (the rest of a thread's arena from earlier tests) does not count, as it
// would under an address-space limit.
inline void LimitMemory(long extra) {
  long kib = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      if (std::sscanf(line, "VmData: %ld kB", &kib) == 1) break;
    }
    std::fclose(f);
  }
  rlim_t limit = static_cast<rlim_t>(kib) * 1024 + extra;
  rlimit lim{limit, limit};
  ::setrlimit(RLIMIT_DATA, &lim);
}

// A fresh folder under /tmp, removed with its files afterwards.
class ScratchDir : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return folder_.path(name); }

  void Write(const std::string& name, const std::string& content) const {
    ASSERT_TRUE(TempFolder::write_file(Path(name), content));
  }

  std::string Read(const std::string& name) const { return TempFolder::read_file(Path(name)); }

  bool Exists(const std::string& name) const {
    struct stat st;
    return ::stat(Path(name).c_str(), &st) == 0;
  }

  ino_t Inode(const std::string& name) const {
    struct stat st;
    return ::stat(Path(name).c_str(), &st) == 0 ? st.st_ino : 0;
  }

  // Names in the folder, without "." and "..".
  std::vector<std::string> Entries() const { return folder_.entries(); }

  TempFolder folder_{"vorna-register"};
};

// A member read from a record line.
inline cJasen Member(std::string line) {
  cJasen j;
  j.aseta_rivista(line);
  return j;
}

// A record line with id and name and every other field empty.
inline std::string Line(int id, const std::string& name) {
  return std::to_string(id) + "|" + name + std::string(12, '|');
}
