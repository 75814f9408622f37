// Bank files: the format told by content, the file's kind and size checked.
#include "register/bank_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "register/bank_csv_reader.h"
#include "register/camt_reader.h"
#include "register/ktl_reader.h"
#include "storage/file_contents.h"
#include "util/latin1.h"

namespace {

// Picks the reader for a bank file by looking at its first bytes, never at its name, and passes
// the payments on to the caller's receiver. The file functions share one order of steps: open
// without blocking, check kind and size on the open descriptor, peek at the start, recognise the
// format, then read. Peeking uses pread, so the stream readers still begin at byte 0. Early
// reading of a KTL file repeats these checks but reports no failure of its own, leaving an empty
// ktl for lue_pankkitiedosto to deal with later.
cLuentatulos virhe(std::string syy) {
  cLuentatulos t;
  t.ok = false;
  t.virhe = std::move(syy);
  return t;
}

// Closes a descriptor at the end of its scope.
struct cKuvaaja {
  // One object per descriptor: a copy would close the same number twice. A negative value, from a
  // failed open, is left alone.
  int fd;
  ~cKuvaaja() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

cPankkimuoto tunnista_pankkimuoto(std::string_view alku) {
  std::string_view s = alku;
  // The mark is dropped only from s; on_pankki_csv below still gets alku as it came.
  if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  const std::size_t ei_tyhja = s.find_first_not_of(" \t\r\n");
  if (ei_tyhja != std::string_view::npos && s[ei_tyhja] == '<') return cPankkimuoto::CAMT;
  std::string_view rivi = s.substr(0, s.find('\n'));
  if (!rivi.empty() && rivi.back() == '\r') rivi.remove_suffix(1);
  // Lengths are in bytes, after the line end is removed. A first line of '0', ten digits, 79 other
  // bytes and "\r\n" is cut to 90 and is KTL; with one byte more or less it is not.
  if (rivi.size() == 90 && rivi[0] == '0' &&
      rivi.substr(1, 10).find_first_not_of("0123456789") == std::string_view::npos)
    return cPankkimuoto::KTL;
  if (on_pankki_csv(alku)) return cPankkimuoto::CSV;
  return cPankkimuoto::TUNTEMATON;
}

const char* pankkimuodon_nimi(cPankkimuoto muoto) {
  switch (muoto) {
    case cPankkimuoto::KTL: return "KTL";
    case cPankkimuoto::CAMT: return "camt";
    case cPankkimuoto::CSV: return "CSV";
    case cPankkimuoto::TUNTEMATON: break;
  }
  return "?";
}

std::size_t ktl_maksuja_enintaan(const std::string& nimi) {
  cKuvaaja f{open(nimi.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  struct stat st;
  if (f.fd < 0 || fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > SUURIN_PANKKITIEDOSTO)
    return 0;
  // 128 bytes are enough to tell KTL: a byte-order mark, 90 characters and "\r\n" make 95.
  char alku[128];
  const ssize_t n = pread(f.fd, alku, sizeof alku, 0);
  if (n <= 0 || tunnista_pankkimuoto(std::string_view(alku, static_cast<std::size_t>(n))) !=
                    cPankkimuoto::KTL)
    return 0;
  // The added one covers a last record without a line end: three records in 272 bytes give 272 /
  // 91 = 2, plus 1 = 3. With the last line end, 273 bytes give 4, which is still an upper bound.
  return static_cast<std::size_t>(st.st_size) / 91 + 1;
}

cLuentatulos lue_pankkiteksti(std::string_view teksti, const cMaksunVastaanotin& vastaanotin,
                              cPankkimuoto* muoto) {
  const cPankkimuoto m = tunnista_pankkimuoto(teksti.substr(0, 8192));
  if (muoto) *muoto = m;
  switch (m) {
    case cPankkimuoto::KTL: return lue_ktl(teksti, vastaanotin);
    case cPankkimuoto::CAMT: return lue_camt(teksti, vastaanotin);
    case cPankkimuoto::CSV: return lue_pankki_csv(teksti, vastaanotin);
    case cPankkimuoto::TUNTEMATON: break;
  }
  return virhe("Tiedosto ei ole camt-, KTL- eikä CSV-maksutiedosto"_l1);
}

cLuentatulos lue_pankkitiedosto(const std::string& nimi, const cMaksunVastaanotin& vastaanotin,
                                cPankkimuoto* muoto) {
  // Set before the first return, so that a file that cannot be opened or is refused leaves a
  // defined value.
  if (muoto) *muoto = cPankkimuoto::TUNTEMATON;
  // Opened without waiting for a FIFO's writer; the kind is then checked on
  // what was opened.
  cKuvaaja f{open(nimi.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (f.fd < 0) return virhe(nimi + ": " + std::strerror(errno));
  struct stat st;
  if (fstat(f.fd, &st) != 0) return virhe(nimi + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return virhe(nimi + ": ei ole tavallinen tiedosto"_l1);
  if (static_cast<std::uint64_t>(st.st_size) > SUURIN_PANKKITIEDOSTO)
    return virhe(nimi + ": tiedosto on liian suuri (yli 2 GiB)"_l1);
  // O_NONBLOCK was needed only for the open; the readers get a descriptor in ordinary blocking
  // mode.
  const int liput = fcntl(f.fd, F_GETFL);
  if (liput >= 0) fcntl(f.fd, F_SETFL, liput & ~O_NONBLOCK);
  char alku[8192];
  // pread leaves the file offset at 0, where the stream readers start. A plain read here would
  // cost them the first 8192 bytes.
  const ssize_t n = pread(f.fd, alku, sizeof alku, 0);
  if (n < 0) return virhe(nimi + ": " + std::strerror(errno));
  const cPankkimuoto m = tunnista_pankkimuoto(std::string_view(alku, static_cast<std::size_t>(n)));
  if (muoto) *muoto = m;
  cLuentatulos t;
  if (m == cPankkimuoto::CAMT) {
    t = lue_camt_tiedostosta(f.fd, nimi, vastaanotin);
  } else if (m == cPankkimuoto::KTL) {
    t = lue_ktl_tiedostosta(f.fd, vastaanotin);
  } else if (m == cPankkimuoto::TUNTEMATON) {
    t = virhe("Tiedosto ei ole camt-, KTL- eikä CSV-maksutiedosto"_l1);
  } else {
    const cTiedostonSisalto sisalto(nimi);
    if (!sisalto.ok()) return virhe(nimi + ": tiedostoa ei voi lukea"_l1);
    t = lue_pankki_csv(sisalto.teksti(), vastaanotin);
  }
  // The readers' messages lack the file's name, so it is put in front here, once. The returns
  // above have already added it themselves.
  if (!t.ok) t.virhe = nimi + ": " + t.virhe;
  return t;
}

cEsiluettuPankkitiedosto esilue_pankkitiedosto(const std::string& nimi, int saikeita) {
  cEsiluettuPankkitiedosto e;
  e.nimi = nimi;
  // The same checks as lue_pankkitiedosto: what fails them is left to it,
  // so that its messages stay the only ones.
  cKuvaaja f{open(nimi.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  struct stat st;
  if (f.fd < 0 || fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::uint64_t>(st.st_size) > SUURIN_PANKKITIEDOSTO)
    return e;
  const int liput = fcntl(f.fd, F_GETFL);
  if (liput >= 0) fcntl(f.fd, F_SETFL, liput & ~O_NONBLOCK);
  char alku[8192];
  const ssize_t n = pread(f.fd, alku, sizeof alku, 0);
  if (n < 0 || tunnista_pankkimuoto(std::string_view(alku, static_cast<std::size_t>(n))) != cPankkimuoto::KTL)
    return e;
  try {
    e.ktl = cKtlTiedosto::lue(f.fd, saikeita);
    if (!e.ktl) return e;
    e.tulos = e.ktl->tulos();
    if (!e.tulos.ok) e.tulos.virhe = nimi + ": " + e.tulos.virhe;
    const cKtlTiedosto& ktl = *e.ktl;
    // The lambda refers to the object owned by e.ktl, which stays in place on the heap while the
    // threads call it.
    e.esityo = maksujen_esityo(ktl.maksuja(), [&ktl](std::size_t i) { return ktl.nakyma(i); }, saikeita);
  } catch (const std::bad_alloc&) {
    // All three are emptied together, so that an empty ktl still means that nothing was read early
    // and no half-made facts are left beside it.
    e.ktl.reset();
    e.tulos = cLuentatulos();
    e.esityo = cMaksujenEsityo();
  }
  return e;
}
