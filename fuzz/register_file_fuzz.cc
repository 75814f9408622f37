// Fuzz target for loading a register file: the input is written to a
// scratch file and loaded; whatever loads is saved under a second name and
// loaded again, which must give the same full name, capacity and member
// count. Any crash, sanitizer report or mismatch is a finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "register/member_table.h"

namespace {

// The scratch folder, made once and removed at exit. Plain characters, so
// that nothing is destroyed before the exit handler runs.
char scratch_dir[64];
char in_path[96];
char out_path[96];

void remove_scratch() {
  ::unlink(in_path);
  ::unlink(out_path);
  ::rmdir(scratch_dir);
}

void make_scratch() {
  std::snprintf(scratch_dir, sizeof scratch_dir, "/tmp/vorna-register-fuzz-XXXXXX");
  if (!::mkdtemp(scratch_dir)) std::abort();
  std::snprintf(in_path, sizeof in_path, "%s/in.dat", scratch_dir);
  std::snprintf(out_path, sizeof out_path, "%s/out.dat", scratch_dir);
  std::atexit(remove_scratch);
}

bool write_file(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (make_scratch(), true);
  (void)ready;
  const std::string in = in_path;
  const std::string out = out_path;
  if (!write_file(in, data, size)) std::abort();
  ::unlink(out.c_str());

  cJasenet table;
  const std::string r = table.lue_tiedostosta(in);
  const bool sizes_ok = table.anna_max_lkm() > 0
                            ? table.anna_lkm() >= 0 && table.anna_lkm() <= table.anna_max_lkm()
                            : table.anna_lkm() == 0;
  if (!sizes_ok) std::abort();
  if (!r.empty()) return 0;
  // Mark the table changed without changing what it holds, then save it.
  if (table.anna_lkm() > 0) {
    cJasen last = table.anna(table.anna_lkm() - 1);
    table.poista(table.anna_lkm() - 1);
    if (!table.lisaa(last).empty()) std::abort();
  } else if (!table.alusta(in, table.anna_koko_nimi(), table.anna_max_lkm()).empty()) {
    std::abort();
  }
  if (!table.talleta(out).empty()) std::abort();

  cJasenet again;
  if (!again.lue_tiedostosta(out).empty()) std::abort();
  if (again.anna_lkm() != table.anna_lkm() || again.anna_koko_nimi() != table.anna_koko_nimi() ||
      again.anna_max_lkm() != table.anna_max_lkm()) {
    std::abort();
  }
  return 0;
}
