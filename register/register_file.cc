// The register file's format: reading it into a member table, writing a
// member table as one.
#include "register/register_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "platform/standard_descriptors.h"
#include "register/line_reader.h"
#include "register/member_parser.h"
#include "register/member_texts.h"
#include "util/error_texts.h"
#include "util/latin1.h"
#include "util/string_functions.h"

namespace register_io {

namespace {

// Header lines hold at most this many characters.
constexpr std::size_t kOtsikonPituus = 399;

// A member line holds at most this many characters. No record the program
// writes comes near it (thirteen fields of at most a few hundred
// characters); a line beyond it is no member's, and reading it whole could
// take any amount of memory.
constexpr std::size_t kJasenrivinPituus = std::size_t{1} << 16;

// The refusal of a file whose line rivi is longer than any member line.
std::string liian_pitka_rivi(long rivi) {
  return "Tiedosto ei ole rekisteri: rivi "_l1 + std::to_string(rivi) + " on yli " +
         std::to_string(kJasenrivinPituus) + " merkkiä pitkä!"_l1;
}

// The full name in a header line: the text as far as its first NUL (as a
// line read into a character buffer gives it), without trailing CRs, which
// would not survive the next load.
std::string full_name(const std::string& line) {
  std::string s(line.c_str());
  while (!s.empty() && s.back() == '\r') s.pop_back();
  return s;
}

}  // namespace

bool cNahdytTunnukset::lisaa(int nro) {
  const std::size_t i = static_cast<std::size_t>(nro);
  if (i >= kBitteina) return !suuret_.insert(nro).second;
  if (i >= pienet_.size()) pienet_.resize(std::min(kBitteina, std::max(i + 1, pienet_.size() * 2)));
  if (pienet_[i]) return true;
  pienet_[i] = true;
  return false;
}

int cNahdytTunnukset::vapaa() const {
  for (std::size_t i = 1; i < kBitteina; ++i) {
    if (i >= pienet_.size() || !pienet_[i]) return static_cast<int>(i);
  }
  for (long long i = kBitteina; i <= INT_MAX; ++i) {
    if (!suuret_.count(static_cast<int>(i))) return static_cast<int>(i);
  }
  return 0;
}

bool tarvitsee_korjausta(const char* alku, const char* loppu, cNahdytTunnukset& nahdyt,
                         bool* tunnus_uusiksi) {
  const std::size_t pituus = static_cast<std::size_t>(loppu - alku);
  std::size_t erottimia = 0;
  for (const char* p = alku; p < loppu; ++p) erottimia += *p == '|';
  const std::size_t paloja = erottimia + (pituus > 0 && loppu[-1] != '|' ? 1 : 0);
  bool vika = paloja != static_cast<std::size_t>(cJasen::KENTTIA) ||
              std::memchr(alku, '\0', pituus) != nullptr;
  // The id: digits only, no leading zero, within an int, not seen before.
  const char* p = alku;
  long long nro = 0;
  while (p < loppu && *p >= '0' && *p <= '9' && nro <= INT_MAX) nro = nro * 10 + (*p++ - '0');
  const bool numero = p > alku && *alku != '0' && (p == loppu || *p == '|') && nro <= INT_MAX;
  const bool uusiksi = !numero || nahdyt.lisaa(static_cast<int>(nro));
  *tunnus_uusiksi = uusiksi;
  return vika || uusiksi;
}

std::string syylla(const char* viesti, int virhe, cToimi toimi) {
  return std::string(viesti) + " (" + virheen_syy(virhe, toimi) + ")";
}

cLataus lue_rekisteri(int fd, cJasenet& taulukko, std::string& koko_nimi,
                      const std::function<void()>& otsikko_luettu, cKorjaukset* korjaukset) {
  // Once the table has been recreated, a failure leaves a partial register.
  bool taulukko_luotu = false;
  // Memory can also run out outside lisaa (a huge line, the read buffer);
  // that ends the load like a member that cannot be added.
  try {
    LineReader lukija(fd);
    std::string rivi;
    if (lukija.next(rivi, kOtsikonPituus) != LineReader::kLine) {
      return {"Ei koko nimeä tiedostossa!"_l1};
    }
    std::string koko = full_name(rivi);
    if (lukija.next(rivi, kOtsikonPituus) != LineReader::kLine) {
      return {"Ei maksimikokoa tiedoston alussa!"};
    }
    int max = 0;  // when the line starts with no number
    lue_kokonaisluku(rivi.c_str(), max);

    taulukko_luotu = true;
    std::string r = taulukko.luo_vihjeena(max);
    if (!r.empty()) return {r, true};
    koko_nimi = koko;
    otsikko_luettu();

    // The member lines are read a block at a time and each block is made
    // into members (on several threads when it is large), then added in
    // their order: the same table as adding one line's member at a time.
    std::vector<LineReader::Span> rivit;
    long luettuja = 2;  // lines read before the block
    // The ids read so far, and the table indexes of members that get fresh
    // ids once every id of the file is known.
    cNahdytTunnukset nahdyt;
    std::vector<int> uusiksi;
    std::vector<bool> lohkon_uusiksi;
    while (lukija.next_block(rivit, kJasenrivinPituus)) {
      const auto pitka = std::find_if(rivit.begin(), rivit.end(), [](const LineReader::Span& s) {
        return static_cast<std::size_t>(s.end - s.begin) > kJasenrivinPituus;
      });
      if (pitka != rivit.end()) {
        return {liian_pitka_rivi(luettuja + 1 + (pitka - rivit.begin())), true};
      }
      long rivinro = luettuja;
      luettuja += static_cast<long>(rivit.size());
      lohkon_uusiksi.clear();
      std::erase_if(rivit, [&](const LineReader::Span& s) {
        ++rivinro;
        if (s.begin == s.end || s.begin[0] == ';') return true;
        bool tunnus = false;
        if (tarvitsee_korjausta(s.begin, s.end, nahdyt, &tunnus) && korjaukset) {
          korjaukset->lisaa(rivinro);
        }
        lohkon_uusiksi.push_back(tunnus);
        return false;
      });
      ParsedMembers jasenet = parse_members(rivit);
      for (std::size_t i = 0; i < jasenet.members.size(); ++i) {
        if (lohkon_uusiksi[i]) {
          // Not an id to count: its member gets a fresh one at the end.
          jasenet.members[i]->tunnus_nro.aseta_arvo(0);
          uusiksi.push_back(taulukko.anna_lkm());
        }
        r = taulukko.lisaa_oma(jasenet.members[i]);
        if (!r.empty()) {
          // The id counter passes the ids read up to this member, itself
          // included, as when each line is read and then added.
          for (std::size_t j = 0; j <= i; ++j) {
            cJasen::huomioi_tunnus(jasenet.members[j]->tunnus_nro.arvo());
          }
          for (std::size_t j = i; j < jasenet.members.size(); ++j) delete jasenet.members[j];
          return {r, true};
        }
      }
      for (const cJasen* jasen : jasenet.members) cJasen::huomioi_tunnus(jasen->tunnus_nro.arvo());
      if (jasenet.out_of_memory) throw std::bad_alloc();
    }
    if (lukija.failed()) return {syylla("Tiedosto ei aukea!", EIO, cToimi::kLuku), true};
    // Past the largest id read while there are ids above it; the smallest
    // free ones once the largest int was read.
    for (int i : uusiksi) {
      if (!taulukko.tunnukset_loppuneet()) {
        taulukko.anna_uusi_tunnus(i);
        nahdyt.lisaa(taulukko.anna(i).tunnus_nro.arvo());
        continue;
      }
      const int nro = nahdyt.vapaa();
      if (nro == 0) return {cJasenet::kTunnuksetLoppuneetViesti, true};
      nahdyt.lisaa(nro);
      taulukko.anna_uusi_tunnus(i, nro);
    }
  } catch (const std::bad_alloc&) {
    if (!taulukko_luotu) return {syylla("Tiedosto ei aukea!", ENOMEM, cToimi::kLuku)};
    return {"Ei saada tilaa uudelle alkiolle muistista!"_l1, true};
  }
  return {};
}

std::string kirjoita_rekisteri(const std::string& polku, const safe_file::Protection& suoja,
                               const cJasenet& jasenet, const std::string& koko_nimi, int* uusi,
                               const std::string& varmuuskopio, int* varmuuskopion_virhe) {
  if (varmuuskopion_virhe) *varmuuskopion_virhe = ENOENT;
  // Memory for a member's line can run out; the save then fails like a
  // write, and the temporary file goes with the writer.
  try {
    safe_file::Replacement tiedosto_ulos(polku, suoja);
    if (!tiedosto_ulos.ok()) {
      // A missing folder leaves the file unopenable; a folder that stands
      // but refuses the temporary file is named.
      const int e = tiedosto_ulos.error();
      if (tiedosto_ulos.temporary_refused() && e != ENOENT && e != ENOTDIR) {
        return "Väliaikaista tiedostoa ei voi tehdä kansioon "_l1 + safe_file::folder_of(polku) +
               "! (" + virheen_syy(e, cToimi::kKirjoitus) + ")";
      }
      return syylla("Tiedosto ei aukea!", e, cToimi::kKirjoitus);
    }
    // The writer is buffered, so a failure may surface only at a later write
    // or at the commit; the bytes that reached the file tell whether the
    // header got through.
    const std::string otsikko = koko_nimi + "\n" + std::to_string(jasenet.anna_max_lkm()) + "\n";
    auto virhe = [&] {
      return syylla(tiedosto_ulos.written() < otsikko.size() ? "Otsikkotietoja ei voi kirjoittaa!"
                                                             : "Alkiota ei voi kirjoittaa!",
                    tiedosto_ulos.error(), cToimi::kKirjoitus);
    };
    if (!tiedosto_ulos.write(otsikko)) return virhe();

    // The member lines are formatted a round of members at a time on
    // several threads, one round while the one before it is written.
    const bool kirjoitettu = kirjoita_jasenet(
        static_cast<std::size_t>(jasenet.anna_lkm()),
        [&jasenet](std::size_t i, std::string& pala) {
          jasenet.anna(static_cast<int>(i)).lisaa_jonona(pala);
          pala += '\n';
        },
        [&](const std::string& pala) { return tiedosto_ulos.write(pala); });
    if (!kirjoitettu) return virhe();
    // A descriptor of the new file outlives the commit, for its identity
    // and its lock.
    const int kopio =
        uusi ? ::fcntl(tiedosto_ulos.descriptor(), F_DUPFD_CLOEXEC, platform::kFirstOwnDescriptor)
             : -1;
    if (!varmuuskopio.empty()) tiedosto_ulos.keep_backup_as(varmuuskopio);
    if (!tiedosto_ulos.commit()) {
      if (kopio >= 0) ::close(kopio);
      return virhe();
    }
    if (varmuuskopion_virhe) *varmuuskopion_virhe = tiedosto_ulos.backup_error();
    if (uusi) *uusi = kopio;
  } catch (const std::bad_alloc&) {
    return syylla("Alkiota ei voi kirjoittaa!", ENOMEM, cToimi::kKirjoitus);
  }
  return "";
}

}  // namespace register_io
