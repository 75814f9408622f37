// vorna --export REKISTERI [TIEDOSTO.csv]: the register as CSV, to the file
// or to standard output.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>

#include "register/club.h"
#include "register/member_csv.h"
#include "register/register_session.h"
#include "storage/safe_file.h"
#include "ui/command_line.h"
#include "ui/modes.h"
#include "util/error_texts.h"
#include "util/latin1.h"
#include "util/progress.h"
#include "util/terminal_writer.h"

namespace {

// The character set named by --encoding: 1 UTF-8, 0 Latin-1, -1 unknown.
int utf8_nimesta(std::string nimi) {
  for (char& c : nimi) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (nimi == "utf8" || nimi == "utf-8") return 1;
  if (nimi == "latin1" || nimi == "latin-1" || nimi == "iso-8859-1") return 0;
  return -1;
}

// True when both names are the same existing file.
bool sama_tiedosto(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The last part of a file name.
std::string nimen_loppu(const std::string& nimi) {
  const auto vinoviiva = nimi.rfind('/');
  return vinoviiva == std::string::npos ? nimi : nimi.substr(vinoviiva + 1);
}

// True when a and b are the same file or, when either is missing, the
// same name in the same folder (a file written at a would appear at b).
bool sama_paikka(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  const bool a_on = ::stat(a.c_str(), &sa) == 0, b_on = ::stat(b.c_str(), &sb) == 0;
  if (a_on || b_on) return a_on && b_on && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return nimen_loppu(a) == nimen_loppu(b) &&
         sama_tiedosto(safe_file::folder_of(a), safe_file::folder_of(b));
}

// True when nimi names an existing file that is no regular file (a device
// such as /dev/null, a FIFO, a terminal, a folder). Such an output is
// written as it stands: replacing it would put a plain file in its place.
bool ei_tavallinen(const std::string& nimi) {
  struct stat st;
  return ::stat(nimi.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// Tells that the file ulos could not be written, and why; the status.
int ei_voi_kirjoittaa(const std::string& ulos, int virhe) {
  ilmoita("Tiedostoon " + latin1_argumentti(ulos) + " ei voi kirjoittaa! (" +
          virheen_syy(virhe, cToimi::kKirjoitus) + ")");
  return TILA_EI_KIRJOITETTU;
}

}  // namespace

int vie_rekisteri(int argc, char* argv[]) {
  const cKomentorivi rivi(argc, argv, tilan_valitsimet("--export"));
  if (!rivi.virhe().empty()) return kayttovirhe(rivi.virhe());
  if (rivi.nimet().empty() || rivi.nimet().size() > 2) {
    return kayttovirhe("--export tarvitsee rekisterin ja valinnaisesti CSV-tiedoston nimen");
  }
  cCsvMuoto muoto;
  if (rivi.annettu("separator")) {
    const std::string erotin = rivi.arvo("separator");
    if (erotin != "," && erotin != ";") return kayttovirhe("Erotin voi olla , tai ;");
    muoto.erotin = erotin[0];
  }
  if (rivi.annettu("encoding")) {
    const int utf8 = utf8_nimesta(rivi.arvo("encoding"));
    if (utf8 < 0) return kayttovirhe("Merkistö voi olla utf8 tai latin1"_l1);
    muoto.utf8 = utf8 == 1;
  }
  // A spreadsheet that splits its fields at ';' reads the decimal comma.
  muoto.desimaalipilkku = muoto.erotin == ';';
  if (rivi.annettu("decimal")) {
    const std::string merkki = rivi.arvo("decimal");
    if (merkki != "point" && merkki != "comma") {
      return kayttovirhe("Desimaalimerkki voi olla point tai comma");
    }
    muoto.desimaalipilkku = merkki == "comma";
  }
  muoto.bom = rivi.annettu("bom");
  if (muoto.bom && !muoto.utf8) return kayttovirhe("--bom käy vain UTF-8-tiedostolle"_l1);

  cVorna rekisteri;
  const std::string tiedosto = rekisterin_tiedosto(rivi.nimet()[0]);
  // The run's time counts from here: loading a large register is part of
  // the wait (the line is drawn only once the work itself tells of itself).
  progress::Line edistyminen;
  if (const int tila = lataa_rekisteri(rekisteri, tiedosto)) return tila;
  try {
    // The progress goes beside a file, never into a terminal's listing.
    const bool tiedostoon = rivi.nimet().size() == 2 || ::isatty(STDOUT_FILENO) != 1;
    if (tiedostoon) {
      edistyminen.step("Viedään jäseniä"_l1, static_cast<std::size_t>(rekisteri.jasenet().anna_lkm()));
    }
    const auto tehty = [&](std::size_t i) {
      if (tiedostoon) edistyminen.update(i);
    };
    if (rivi.nimet().size() == 1) {
      const bool kirjoitettu = vie_csv(
          rekisteri, muoto,
          [](const std::string& pala) { return kirjoita_kaikki(STDOUT_FILENO, pala); }, tehty);
      if (kirjoitettu) return TILA_VALMIS;
      ilmoita("Vakiotulosteeseen ei voi kirjoittaa!");
      return TILA_EI_KIRJOITETTU;
    }
    const std::string& ulos = rivi.nimet()[1];
    if (sama_tiedosto(ulos, tiedosto)) {
      return kayttovirhe("CSV-tiedosto ei voi olla rekisteri itse");
    }
    // The run that edits the register writes its lock and its backup there;
    // an export written over either would lose or corrupt them.
    for (const std::string& oma : rekisterin_omat_tiedostot(tiedosto)) {
      if (sama_paikka(safe_file::resolve(ulos), oma)) {
        return kayttovirhe("CSV-tiedosto ei voi olla rekisterin lukko- tai varmuuskopiotiedosto");
      }
    }
    if (ei_tavallinen(ulos)) {
      const int fd = ::open(ulos.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      bool kirjoitettu =
          fd >= 0 && vie_csv(
                         rekisteri, muoto,
                         [fd](const std::string& pala) { return kirjoita_kaikki(fd, pala); }, tehty);
      const int virhe = kirjoitettu ? 0 : errno;
      if (fd >= 0) kirjoitettu = ::close(fd) == 0 && kirjoitettu;
      if (kirjoitettu) return TILA_VALMIS;
      return ei_voi_kirjoittaa(ulos, virhe ? virhe : errno);
    }
    // A regular file is replaced as a whole, as the register is saved: a
    // failed export leaves the old file as it was.
    // Written through a symbolic link, as the register is saved: the link
    // stays a link and the file it points to gets the export.
    safe_file::Replacement kohde(safe_file::resolve(ulos));
    const bool kirjoitettu =
        kohde.ok() &&
        vie_csv(
            rekisteri, muoto, [&kohde](const std::string& pala) { return kohde.write(pala); },
            tehty) &&
        kohde.commit();
    if (kirjoitettu) return TILA_VALMIS;
    return ei_voi_kirjoittaa(ulos, kohde.error());
  } catch (const std::bad_alloc&) {
    ilmoita("Muisti loppui kesken!");
  }
  return TILA_EI_KIRJOITETTU;
}
