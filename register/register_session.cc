// Opening, loading, saving and backing up the register file; the emergency
// copy.
#include "register/register_session.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "model/money_unit.h"
#include "register/fee_register.h"
#include "register/register_file.h"
#include "storage/file_lock.h"
#include "storage/safe_file.h"
#include "util/error_texts.h"
#include "util/latin1.h"
#include "util/line_input.h"
#include "util/string_functions.h"

namespace {

// The money texts of the register tiedosto: in euros when the fee ledger
// stands beside it (a ledger is only ever written with the fee settings in
// it), otherwise in marks as ever.
void nayta_rahat_kirjan_mukaan(const std::string& tiedosto) {
  const bool kirja = ::access(maksukirjan_tiedosto(tiedosto).c_str(), F_OK) == 0;
  aseta_rahayksikko(kirja ? cRahayksikko::EURO : cRahayksikko::MK);
}

// Owns an open file descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The message for a register another run holds.
std::string kaytossa(const cLukonHaltija& h) {
  if (h.prosessi.empty()) return "Rekisteri on jo käytössä!"_l1;
  return "Rekisteri on jo käytössä (prosessi "_l1 + h.prosessi + ", kone " +
         (h.kone.empty() ? std::string("?") : h.kone) + ")!";
}

// Takes the lock of the register file polku into lukko: the inode of the
// file open at sisalto (when it is a descriptor) and the lock file (made
// after malli, the file itself, when there is one); once it is held, stale
// temporary files of the register go. "" or the message.
std::string ota_lukko(cTiedostolukko& lukko, const std::string& polku, const struct stat* malli,
                      int sisalto) {
  cLukonHaltija haltija;
  const int e = lukko.lukitse(polku, malli, sisalto, haltija);
  if (e == 0) {
    // What a killed save of this register left behind goes now, not only
    // at the next save.
    safe_file::remove_stale_temporaries(polku);
    return "";
  }
  if (e == EWOULDBLOCK) return kaytossa(haltija);
  return "Tiedosto ei aukea! ("_l1 + polku + ".lock: " + virheen_syy(e, cToimi::kKirjoitus) + ")";
}

// The protection a save gives a file replacing the one at polku: that
// file's own, or 0600 when there is none.
safe_file::Protection suojaus_nimelle(const std::string& polku) {
  struct stat st;
  return ::stat(polku.c_str(), &st) == 0 ? safe_file::protection_of(st) : safe_file::Protection{};
}

// Takes the locks of the register file polku for a run that is to write
// it: its lock file and, when a file stands there, its inode too (it may be
// another run's register under a second name). st gets what stands there,
// st_nlink 0 when nothing. "" or the message.
std::string varaa_nimi(cTiedostolukko& lukko, const std::string& polku, struct stat& st) {
  if (::stat(polku.c_str(), &st) != 0) st = {};
  const bool olemassa = st.st_nlink > 0;
  Descriptor fd(olemassa && S_ISREG(st.st_mode)
                    ? ::open(polku.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                    : -1);
  return ota_lukko(lukko, polku, olemassa ? &st : nullptr, fd.get());
}

constexpr const char* REKISTERIN_TARKENNE = ".dat";
constexpr const char* VARMUUSKOPION_TARKENNE = ".bak";
// At most this many bytes of the register's name go into an emergency
// copy's name.
constexpr std::size_t HATAKOPION_NIMESSA = 64;
// Names tried in one folder for an emergency copy.
constexpr int HATAKOPION_YRITYKSET = 20;

// The working folder's full name ("." when it cannot be found).
std::string tyokansio() {
  char polku[PATH_MAX];
  return ::getcwd(polku, sizeof polku) ? std::string(polku) : std::string(".");
}

// The user's home folder ("" when not known).
std::string kotikansio() {
  const char* koti = std::getenv("HOME");
  if (koti && *koti) return koti;
  const passwd* pw = ::getpwuid(::getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "";
}

// The local time now as YYYYMMDD-HHMMSS ("0" when it is not known).
std::string aikaleima() {
  char aika[32] = "0";
  const std::time_t nyt = std::time(nullptr);
  std::tm paikallinen;
  if (::localtime_r(&nyt, &paikallinen)) {
    std::strftime(aika, sizeof aika, "%Y%m%d-%H%M%S", &paikallinen);
  }
  return aika;
}

// The start of the file name of an emergency copy of the register
// tiedosto: "vorna-hata-NIMI-PÄIVÄ-AIKA-" (random digits and ".dat"
// follow).
std::string hatakopion_alku(const std::string& tiedosto) {
  std::string perus = tiedosto.substr(tiedosto.rfind('/') + 1);
  vaihda_tarkenne(perus, "");
  if (perus.empty()) perus = "rekisteri";
  if (perus.size() > HATAKOPION_NIMESSA) perus.resize(HATAKOPION_NIMESSA);
  return "vorna-hata-" + perus + "-" + aikaleima() + "-";
}

// The full name of the folder kansio, to tell two names of one folder
// apart; kansio itself when it cannot be found.
std::string kansion_polku(const std::string& kansio) {
  char* polku = ::realpath(kansio.c_str(), nullptr);
  if (polku == nullptr) return kansio;
  std::string tulos = polku;
  std::free(polku);
  return tulos;
}

// Makes a new file of this user's alone in kansio, named alku, random
// digits and ".dat", exclusively (a name someone else made, a FIFO or a
// folder planted there, is never used); polku gets its name. "" or the
// message "Tiedosto ei aukea! (syy)".
std::string varaa_hatakopio(const std::string& kansio, const std::string& alku,
                            std::string& polku) {
  for (int yritys = 0; yritys < HATAKOPION_YRITYKSET; ++yritys) {
    polku = (kansio == "/" ? "" : kansio) + "/" + alku + safe_file::unpredictable_digits() + ".dat";
    const int fd = ::open(polku.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd >= 0) {
      ::close(fd);
      return "";
    }
    if (errno != EEXIST) break;
  }
  return register_io::syylla("Tiedosto ei aukea!", errno, cToimi::kKirjoitus);
}

}  // namespace

std::string rekisterin_tiedosto(std::string nimi) {
  lisaa_tarkenne(nimi, REKISTERIN_TARKENNE);
  return nimi;
}

bool rekisteri_olemassa(const std::string& tiedosto) { return tiedosto_olemassa(tiedosto.c_str()); }

std::string kansiovirhe(const std::string& tiedosto) {
  const std::string kohde = safe_file::resolve(tiedosto);
  const int virhe = safe_file::check_folder(kohde);
  if (virhe == 0) return "";
  std::string kansio = safe_file::folder_of(kohde);
  if (kansio == ".") kansio = tyokansio();
  return "Kansioon " + kansio + " ei voi kirjoittaa: " + virheen_syy(virhe, cToimi::kKirjoitus);
}

std::vector<std::string> rekisterin_omat_tiedostot(const std::string& tiedosto) {
  const std::string kohde = safe_file::resolve(tiedosto);
  std::string bak = kohde;
  vaihda_tarkenne(bak, VARMUUSKOPION_TARKENNE);
  std::vector<std::string> omat{kohde + ".lock"};
  if (bak != kohde) omat.push_back(bak);
  return omat;
}

bool cRekisteritiedosto::cTunniste::operator==(const cTunniste& t) const {
  if (olemassa != t.olemassa) return false;
  return !olemassa || (laite == t.laite && inode == t.inode && koko == t.koko &&
                       muutos.tv_sec == t.muutos.tv_sec && muutos.tv_nsec == t.muutos.tv_nsec);
}

cRekisteritiedosto::cTunniste cRekisteritiedosto::tunniste(const struct stat& st) {
  return cTunniste{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

cRekisteritiedosto::cTunniste cRekisteritiedosto::tunniste_nyt(const std::string& polku) {
  struct stat st;
  return ::stat(polku.c_str(), &st) == 0 ? tunniste(st) : cTunniste{};
}

bool cRekisteritiedosto::kielletty_kohde(const std::string& nimi) const {
  if (!kesken_.on) return false;
  if (nimi == kesken_.nimi) return true;
  struct stat st;
  return ::stat(nimi.c_str(), &st) == 0 &&
         static_cast<unsigned long long>(st.st_dev) == kesken_.laite &&
         static_cast<unsigned long long>(st.st_ino) == kesken_.inode;
}

cAvauksenTulos cRekisteritiedosto::avaa(const std::string& tiedosto, bool muokattavaksi,
                                        const cAvauksenVaiheet& vaiheet) {
  if (!muokattavaksi) {
    std::string virhe = lue_tiedostosta(tiedosto);
    return {virhe.empty() ? cAvaus::kLadattu : cAvaus::kVirhe, virhe};
  }
  const bool olemassa = rekisteri_olemassa(tiedosto);
  if (!olemassa && vaiheet.puuttuu && !vaiheet.puuttuu()) return {cAvaus::kPeruttu, ""};
  // A register another run edits is refused before anything is tried on
  // its folder.
  if (olemassa) {
    std::string kaytossa = kaytossa_muualla(tiedosto);
    if (!kaytossa.empty()) return {cAvaus::kKaytossa, kaytossa};
  }
  // A register that could never be saved is found out before any work is
  // done on it.
  std::string kansio = kansiovirhe(tiedosto);
  if (!kansio.empty()) return {cAvaus::kKansio, kansio};
  if (olemassa) {
    std::string virhe = lue_muokattavaksi(tiedosto);
    if (!virhe.empty()) return {cAvaus::kVirhe, virhe};
    // Found out now, not at the save after all the typing.
    if (const int e = safe_file::check_writable(kohde_)) {
      return {cAvaus::kVainLuku, "Rekisterin " + tiedosto + " voi lukea mutta ei tallettaa (" +
                                     virheen_syy(e, cToimi::kKirjoitus) + ")"};
    }
    return {cAvaus::kLadattu, ""};
  }
  if (vaiheet.luodaanko && !vaiheet.luodaanko()) return {cAvaus::kPeruttu, ""};
  std::string virhe = varaa(tiedosto);
  if (!virhe.empty()) return {cAvaus::kVirhe, virhe};
  // Another run may have made the register while the question waited:
  // under the lock now, what stands at the name is loaded, never replaced.
  if (rekisteri_olemassa(tiedosto)) {
    virhe = lue_muokattavaksi(tiedosto);
    return {virhe.empty() ? cAvaus::kIlmestyi : cAvaus::kVirhe, virhe};
  }
  return {cAvaus::kVarattu, ""};
}

std::string cRekisteritiedosto::lue_tiedostosta(const std::string& tiedosto) {
  return lataa(tiedosto, false);
}

std::string cRekisteritiedosto::lue_muokattavaksi(const std::string& tiedosto) {
  return lataa(tiedosto, true);
}

std::string cRekisteritiedosto::lataa(const std::string& tiedosto, bool lukitaan) {
  // Non-blocking, so that a FIFO or a device cannot hold the open up; only
  // a regular file is read.
  Descriptor fd(::open(tiedosto.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return register_io::syylla("Tiedosto ei aukea!", errno, cToimi::kLuku);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0)
    return register_io::syylla("Tiedosto ei aukea!", errno, cToimi::kLuku);
  if (!S_ISREG(st.st_mode)) {
    return register_io::syylla(
        "Tiedosto ei aukea!", S_ISDIR(st.st_mode) ? EISDIR : EI_TAVALLINEN_TIEDOSTO, cToimi::kLuku);
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  const std::string polku = safe_file::resolve(tiedosto);
  cTiedostolukko uusi_lukko;
  // Only a run that may write the register takes its lock: a reader would
  // only hold the register's editors out.
  if (lukitaan && safe_file::check_writable(polku) == 0) {
    // Opening the same file again must not meet this session's own lock.
    lukko_.vapauta();
    std::string r = ota_lukko(uusi_lukko, polku, &st, fd.get());
    if (!r.empty()) return r;
  }
  register_io::cKorjaukset korjaukset;
  const register_io::cLataus tulos = register_io::lue_rekisteri(
      fd.get(), jasenet_, koko_nimi_,
      [&] {
        nayta_rahat_kirjan_mukaan(tiedosto);
        tiedoston_nimi_ = tiedosto;
        kohde_ = polku;
        kohteen_tunniste_ = tunniste(st);
        suojaus_ = safe_file::protection_of(st);
        lukko_ = std::move(uusi_lukko);
      },
      &korjaukset);
  korjaukset_ = std::move(korjaukset);
  // Assigned a character at a time: GCC 12's -Wrestrict misreads the
  // assignment of a literal here in optimised builds.
  orig_.assign(korjaukset_.lkm > 0 ? 0 : 1, '-');
  uusi_orig_.clear();
  if (tulos.kesken) {
    // A partial register must not be written over this file.
    kesken_ = cKesken{true, tiedosto, static_cast<unsigned long long>(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino)};
  } else if (tulos.viesti.empty()) {
    jasenet_.aseta_muutettu(false);
    kesken_ = cKesken{};
  }
  return tulos.viesti;
}

std::string cRekisteritiedosto::kaytossa_muualla(const std::string& tiedosto) const {
  Descriptor fd(::open(tiedosto.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st;
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return "";
  cLukonHaltija haltija;
  if (cTiedostolukko::kokeile(fd.get(), safe_file::resolve(tiedosto), haltija) == 0) return "";
  return kaytossa(haltija);
}

std::string cRekisteritiedosto::varaa(const std::string& tiedosto) {
  lukko_.vapauta();
  cTiedostolukko uusi;
  struct stat st;
  std::string r = varaa_nimi(uusi, safe_file::resolve(tiedosto), st);
  if (r.empty()) lukko_ = std::move(uusi);
  return r;
}

std::string cRekisteritiedosto::alusta(const std::string& tiedosto, const std::string& koko,
                                       int max) {
  std::string r = jasenet_.luo(max);
  if (!r.empty()) return r;
  nayta_rahat_kirjan_mukaan(tiedosto);
  tiedoston_nimi_ = tiedosto;
  koko_nimi_ = koko;
  // A new file: where a save writes it, and that nothing stands there yet.
  // Whatever comes to stand at the name later was made elsewhere.
  kohde_ = safe_file::resolve(tiedosto);
  kohteen_tunniste_ = cTunniste{};
  suojaus_ = safe_file::Protection{};
  jasenet_.aseta_muutettu(true);
  kesken_ = cKesken{};
  korjaukset_ = {};
  orig_.assign(1, '-');
  return "";
}

std::string cRekisteritiedosto::vaihda_tiedosto(const std::string& tiedosto) {
  const std::string polku = safe_file::resolve(tiedosto);
  struct stat st;
  // The register's own file by another name already is this run's.
  if (lukko_.on_lukko(polku)) {
    if (::stat(polku.c_str(), &st) != 0) st = {};
  } else {
    cTiedostolukko uusi;
    std::string r = varaa_nimi(uusi, polku, st);
    if (!r.empty()) return r;
    lukko_ = std::move(uusi);
  }
  const bool olemassa = st.st_nlink > 0;
  tiedoston_nimi_ = tiedosto;
  kohde_ = polku;
  kohteen_tunniste_ = olemassa ? tunniste(st) : cTunniste{};
  suojaus_ = olemassa ? safe_file::protection_of(st) : safe_file::Protection{};
  return "";
}

bool cRekisteritiedosto::muutettu_muualla() const {
  if (kohde_.empty()) return false;
  // A file that is gone holds nothing that a save could destroy.
  const cTunniste nyt = tunniste_nyt(kohde_);
  return nyt.olemassa && !(nyt == kohteen_tunniste_);
}

void cRekisteritiedosto::hyvaksy_muutos_muualla() {
  if (!kohde_.empty()) kohteen_tunniste_ = tunniste_nyt(kohde_);
}

std::string cRekisteritiedosto::talleta(const std::string& tiedosto) {
  return tallenna(tiedosto, "", nullptr);
}

std::string cRekisteritiedosto::tallenna(const std::string& tiedosto, const std::string& bak,
                                         int* bak_virhe) {
  if (!jasenet_.onko_muutettu()) return "";
  const std::string nimi = tiedosto.empty() ? tiedoston_nimi_ : tiedosto;
  if (kielletty_kohde(nimi)) return kKeskenLadattuViesti;

  // A register that never had a file name has nowhere to go.
  if (nimi.empty()) return "Tiedosto ei aukea!";
  const bool oma = nimi == tiedoston_nimi_ && !kohde_.empty();
  if (oma && muutettu_muualla()) return kMuutettuMuuallaViesti;
  const std::string polku = oma ? kohde_ : safe_file::resolve(nimi);
  const safe_file::Protection suoja = oma ? suojaus_ : suojaus_nimelle(polku);
  uusi_orig_.clear();
  // The first save over a file the load repaired keeps that file as it
  // was, under a name of its own that no later save reuses.
  if (oma && orig_.empty()) {
    const std::string orig = polku + "." + aikaleima() + ".orig";
    struct stat st;
    if (::lstat(orig.c_str(), &st) != 0 && safe_file::keep_backup(polku, orig) == 0) {
      orig_ = uusi_orig_ = orig;
    }
  }
  int uusi = -1;
  std::string r =
      register_io::kirjoita_rekisteri(polku, suoja, jasenet_, koko_nimi_, &uusi, bak, bak_virhe);
  if (!r.empty()) return r;
  Descriptor uusi_tiedosto(uusi);
  struct stat st;
  kohteen_tunniste_ = uusi >= 0 && ::fstat(uusi, &st) == 0 ? tunniste(st) : tunniste_nyt(polku);
  // The inode lock moves to the new file; the old one is the backup now.
  if (oma && lukko_.lukittu() && uusi >= 0) {
    cLukonHaltija ei_kukaan;
    lukko_.lukitse_sisalto(uusi, ei_kukaan);
  }
  jasenet_.aseta_muutettu(false);
  tiedoston_nimi_ = nimi;
  kohde_ = polku;
  suojaus_ = suoja;
  // The changes are in a durable file now.
  poista_paivakirja();
  // The files kept beside the register follow it, under the same lock.
  for (const cKumppani& kumppani : kumppanit_) {
    r = kumppani(polku);
    if (!r.empty()) return r;
  }
  return "";
}

std::string cRekisteritiedosto::talleta_varmuuskopioiden(int& varmuuskopio) {
  varmuuskopio = 1;
  varmuuskopion_syy_ = 0;
  if (muutettu_muualla()) return kMuutettuMuuallaViesti;
  const std::string polku = kohde_.empty() ? tiedoston_nimi_ : kohde_;
  bak_nimi_ = polku;
  vaihda_tarkenne(bak_nimi_, VARMUUSKOPION_TARKENNE);
  // A register whose extension already is the backup's has nothing to keep
  // its backup under.
  const bool varmistetaan = bak_nimi_ != polku;
  int virhe = ENOENT;
  std::string r = tallenna("", varmistetaan ? bak_nimi_ : "", &virhe);
  if (r.empty() && varmistetaan) {
    varmuuskopio = virhe == 0 ? 0 : 1;
    // Nothing stood at the name: there was nothing to keep.
    if (virhe != ENOENT) varmuuskopion_syy_ = virhe;
  }
  return r;
}

std::string cRekisteritiedosto::kirjoita_kopio(const std::string& tiedosto) const {
  if (kielletty_kohde(tiedosto)) return kKeskenLadattuViesti;
  return register_io::kirjoita_rekisteri(tiedosto, safe_file::Protection{}, jasenet_, koko_nimi_,
                                         nullptr);
}

std::string cRekisteritiedosto::kirjoita_hatakopio(bool* tehty) const {
  if (tehty) *tehty = false;
  if (jasenet_.onko_muutettu() == 0 || onko_lataus_kesken()) return "";
  // A copy this run made before is brought up to date in its place.
  if (!hatakopio_.empty() && kirjoita_kopio(hatakopio_).empty()) {
    if (tehty) *tehty = true;
    return "Tiedot talletettu hätäkopioon "_l1 + hatakopio_;
  }
  std::string rekisterin_kansio = safe_file::folder_of(kohde_.empty() ? tiedoston_nimi_ : kohde_);
  if (rekisterin_kansio == ".") {
    rekisterin_kansio = tyokansio();
  } else if (rekisterin_kansio[0] != '/') {
    rekisterin_kansio = tyokansio() + "/" + rekisterin_kansio;
  }
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string kansiot[] = {kotikansio(), rekisterin_kansio, tyokansio(),
                                 tmpdir ? tmpdir : "", "/tmp"};
  const std::string alku = hatakopion_alku(tiedoston_nimi_);
  std::vector<std::string> kokeillut;
  std::string rivit;
  for (const std::string& kansio : kansiot) {
    if (kansio.empty()) continue;
    const std::string tunnus = kansion_polku(kansio);
    if (std::find(kokeillut.begin(), kokeillut.end(), tunnus) != kokeillut.end()) continue;
    kokeillut.push_back(tunnus);
    std::string polku;
    std::string virhe = varaa_hatakopio(kansio, alku, polku);
    if (virhe.empty()) {
      virhe = kirjoita_kopio(polku);
      if (virhe.empty()) {
        hatakopio_ = polku;
        if (tehty) *tehty = true;
        return rivit + "Tiedot talletettu hätäkopioon "_l1 + polku;
      }
      ::unlink(polku.c_str());
    }
    rivit += "Hätäkopiota ei voitu kirjoittaa kansioon "_l1 + kansio + ": " + virhe + "\n";
  }
  return rivit + "Hätäkopiota ei voitu kirjoittaa mihinkään!"_l1;
}

int cRekisteritiedosto::tee_varmuuskopio(const std::string& tarkenne) {
  const std::string polku = kohde_.empty() ? tiedoston_nimi_ : kohde_;
  bak_nimi_ = polku;
  vaihda_tarkenne(bak_nimi_, tarkenne.c_str());
  // A register whose extension already is the backup's: there is nothing
  // to keep it under, and the register file must stay.
  if (bak_nimi_ == polku) return 1;
  // A save that cannot replace the file will fail; the older backup stays.
  if (safe_file::check_writable(polku) != 0) return 1;
  return safe_file::keep_backup(polku, bak_nimi_);
}
