// Fuzz target for loading a register file: the input is written to a
// scratch file and loaded; whatever loads is saved under a second name and
// loaded again, which must give the same full name, capacity and member
// count. Any crash, sanitizer report or mismatch is a finding.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "register/club.h"

namespace {

// The scratch files, in one folder that is made when missing and kept:
// libFuzzer ends without running exit handlers, so each input's files are
// removed right after it instead. The names carry the process id, so
// parallel fuzzers do not meet.
char in_path[96];
char out_path[96];

void make_scratch() {
  const char* dir = "/tmp/vorna-register-fuzz";
  if (::mkdir(dir, 0700) != 0 && errno != EEXIST) std::abort();
  std::snprintf(in_path, sizeof in_path, "%s/in.%ld.dat", dir, static_cast<long>(::getpid()));
  std::snprintf(out_path, sizeof out_path, "%s/out.%ld.dat", dir, static_cast<long>(::getpid()));
}

bool write_file(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// Loads in; whatever loads is saved to out and loaded again.
void load_and_save(const std::string& in, const std::string& out) {
  cVorna club;
  cJasenet& table = club.jasenet();
  const std::string r = club.tiedosto().lue_tiedostosta(in);
  const bool sizes_ok = table.anna_max_lkm() > 0
                            ? table.anna_lkm() >= 0 && table.anna_lkm() <= table.anna_max_lkm()
                            : table.anna_lkm() == 0;
  if (!sizes_ok) std::abort();
  if (!r.empty()) return;
  // What the load repaired: counted with its first lines in order, and no
  // two members left sharing an id.
  const register_io::cKorjaukset& k = club.tiedosto().korjaukset();
  if (k.rivit.size() != std::min<std::size_t>(static_cast<std::size_t>(k.lkm),
                                              register_io::cKorjaukset::kRivejaEnintaan) ||
      !std::is_sorted(k.rivit.begin(), k.rivit.end()) || (!k.rivit.empty() && k.rivit[0] < 3)) {
    std::abort();
  }
  std::unordered_set<int> ids;
  for (int i = 0; i < table.anna_lkm(); ++i) {
    if (!ids.insert(table.anna(i).tunnus_nro.arvo()).second) std::abort();
  }
  // Mark the table changed without changing what it holds, then save it.
  if (table.anna_lkm() > 0) {
    cJasen last = table.anna(table.anna_lkm() - 1);
    table.poista(table.anna_lkm() - 1);
    if (!table.lisaa(last).empty()) std::abort();
  } else {
    // An empty register: a member added and taken out again. (A new
    // register started with the loaded capacity would not do: that number
    // is only a hint, which need not be one the table can be given.)
    if (!table.lisaa(cJasen()).empty()) std::abort();
    table.poista(0);
  }
  if (!club.tiedosto().talleta(out).empty()) std::abort();

  cVorna again;
  if (!again.tiedosto().lue_tiedostosta(out).empty()) std::abort();
  if (again.jasenet().anna_lkm() != table.anna_lkm() ||
      again.anna_koko_nimi() != club.anna_koko_nimi() ||
      again.jasenet().anna_max_lkm() != table.anna_max_lkm()) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (make_scratch(), true);
  (void)ready;
  if (!write_file(in_path, data, size)) std::abort();
  load_and_save(in_path, out_path);
  // The fuzzer may end without running exit handlers: leave no files.
  ::unlink(in_path);
  ::unlink(out_path);
  return 0;
}
