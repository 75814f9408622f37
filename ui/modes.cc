// The command line's options, and which command-line mode runs.
#include "ui/modes.h"

#include <cstring>

namespace {

// One row per mode: its name as typed, the function that runs it and the options it accepts.
// Lookup, dispatch and the full option list all read these rows, so a new mode needs only a new
// row here and its function.
struct cTila {
  const char* nimi;
  int (*aja)(int argc, char* argv[]);
  std::vector<cValitsin> valitsimet;
};

const std::vector<cTila>& tilat() {
  // Built on the first call and never changed afterwards, so the pointers and references handed
  // out from it stay valid.
  static const std::vector<cTila> t = {
      {"--export",
       vie_rekisteri,
       {{"separator", true}, {"decimal", true}, {"bom", false}, {"encoding", true}}},
      {"--import",
       tuo_rekisteriin,
       {{"name", true}, {"dry-run", false}, {"update", false}, {"keep-ids", false},
        {"repair", false}}},
      {"--list", luettele_rekisteri, {{"sort", true}}},
      {"--unpaid", luettele_maksamattomat, {{"csv", false}}},
      {"--payments", kirjaa_pankkitiedosto, {{"dry-run", false}}},
      {"--fees", nayta_maksuyhteenveto, {}},
      {"--letters", tee_kirjeet, {{"unpaid", false}, {"reminder", false}, {"member", true}}},
      {"--labels", tee_tarrat, {{"unpaid", false}, {"sheet", true}}},
  };
  return t;
}

const cTila* tila(const char* argumentti) {
  if (!argumentti) return nullptr;
  for (const cTila& t : tilat()) {
    // The whole argument must match: "--list" is found, "--list=x" is not.
    if (std::strcmp(t.nimi, argumentti) == 0) return &t;
  }
  return nullptr;
}

}  // namespace

const std::vector<cOhjelmanValitsin>& ohjelman_valitsimet() {
  static const std::vector<cOhjelmanValitsin> v = {
      {"--help", cOhjelmanValinta::KAYTTO},
      {"-h", cOhjelmanValinta::KAYTTO},
      {"--version", cOhjelmanValinta::VERSIO},
      {"--", cOhjelmanValinta::NIMI_SEURAA},  // the end of options: the register name follows
  };
  return v;
}

// nimi must name a mode, since the null that tila gives for other names would be dereferenced.
const std::vector<cValitsin>& tilan_valitsimet(const char* nimi) { return tila(nimi)->valitsimet; }

// Repeats are kept: "--dry-run" comes from both --import and --payments.
std::vector<std::string> komentorivin_valitsimet() {
  std::vector<std::string> kaikki;
  for (const cOhjelmanValitsin& v : ohjelman_valitsimet()) kaikki.emplace_back(v.nimi);
  for (const cTila& t : tilat()) {
    kaikki.emplace_back(t.nimi);
    for (const cValitsin& v : t.valitsimet) kaikki.push_back(std::string("--") + v.nimi);
  }
  return kaikki;
}

bool on_komentorivitila(const char* argumentti) { return tila(argumentti) != nullptr; }

// Call only after on_komentorivitila has accepted argv[1]. For "vorna --list jasenet" argc 3
// becomes 1, and the mode sees "jasenet" as its argv[0].
int aja_komentorivitila(int argc, char* argv[]) { return tila(argv[1])->aja(argc - 2, argv + 2); }
