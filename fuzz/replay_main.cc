// Runs a fuzz target's LLVMFuzzerTestOneInput once on each input file, so
// that the seed corpus and the kept regression inputs are checked by every
// ordinary build, with any compiler, and not only by a libFuzzer build.
//
//   NAME_replay PATH...   each PATH a file or a folder of input files
//
// A folder that does not exist is passed over (a target may have no
// regression inputs yet); no input at all is an error, so that a moved
// corpus cannot turn the check into one that runs nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// Returns the input files PATH names, a folder's in name order.
std::vector<fs::path> inputs(const fs::path& path) {
  std::vector<fs::path> found;
  if (fs::is_directory(path)) {
    for (const auto& entry : fs::recursive_directory_iterator(path))
      if (entry.is_regular_file()) found.push_back(entry.path());
    std::sort(found.begin(), found.end());
  } else if (fs::exists(path)) {
    found.push_back(path);
  }
  return found;
}

// Gives the whole file at PATH to the target; a crash names the file first.
// An empty input, as from libFuzzer, still points at memory (a string's).
void replay(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::fprintf(stderr, "replay: %s (%zu bytes)\n", path.c_str(), bytes.size());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t count = 0;
  for (int i = 1; i < argc; ++i)
    for (const fs::path& path : inputs(argv[i])) {
      replay(path);
      ++count;
    }
  if (count == 0) {
    std::fprintf(stderr, "replay: no input files\n");
    return 1;
  }
  std::printf("replay: %zu inputs ran\n", count);
  return 0;
}
