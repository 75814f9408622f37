// Loading, saving and backing up the register file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <vector>

#include "register/line_reader.h"
#include "register/member_parser.h"
#include "register/member_table.h"
#include "util/latin1.h"
#include "util/parallel.h"
#include "util/safe_file.h"
#include "util/string_functions.h"

namespace {

// Header lines hold at most this many characters.
constexpr std::size_t kOtsikonPituus = 399;

// Saving formats this many members a round, on at most kTallennusSaikeita
// threads with at least kRivejaSaikeelle members each.
constexpr std::size_t kTallennusKierros = 1 << 16;
constexpr int kTallennusSaikeita = 8;
constexpr std::size_t kRivejaSaikeelle = 4096;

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

// The full name in a header line: the text as far as its first NUL (as a
// line read into a character buffer gives it), without trailing CRs, which
// would not survive the next load.
std::string full_name(const std::string& line) {
  std::string s(line.c_str());
  while (!s.empty() && s.back() == '\r') s.pop_back();
  return s;
}

}  // namespace

bool cJasenet::kielletty_kohde(const std::string& nimi) const {
  if (!kesken_ladattu) return false;
  if (nimi == kesken_nimi) return true;
  struct stat st;
  return ::stat(nimi.c_str(), &st) == 0 &&
         static_cast<unsigned long long>(st.st_dev) == kesken_laite &&
         static_cast<unsigned long long>(st.st_ino) == kesken_inode;
}

std::string cJasenet::lue_tiedostosta(const std::string& tiedosto) {
  Descriptor fd(::open(tiedosto.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) {
    return "Tiedosto ei aukea!";
  }
  // Once the table has been recreated, a failure leaves a partial register
  // that must not be written over this file.
  bool taulukko_luotu = false;
  auto kesken = [&](std::string viesti) {
    kesken_ladattu = true;
    kesken_nimi = tiedosto;
    kesken_laite = static_cast<unsigned long long>(st.st_dev);
    kesken_inode = static_cast<unsigned long long>(st.st_ino);
    return viesti;
  };
  // Memory can also run out outside lisaa (a huge line, the read buffer);
  // that ends the load like a member that cannot be added.
  try {
    register_io::LineReader lukija(fd.get());
    std::string rivi;
    if (lukija.next(rivi, kOtsikonPituus) != register_io::LineReader::kLine) {
      return "Ei koko nimeä tiedostossa!"_l1;
    }
    std::string koko = full_name(rivi);
    if (lukija.next(rivi, kOtsikonPituus) != register_io::LineReader::kLine) {
      return "Ei maksimikokoa tiedoston alussa!";
    }
    int max = 0;  // when the line starts with no number
    lue_kokonaisluku(rivi.c_str(), max);

    taulukko_luotu = true;
    std::string r = luo(max);
    if (!r.empty()) return kesken(r);
    tiedoston_nimi = tiedosto;
    koko_nimi = koko;

    // The member lines are read a block at a time and each block is made
    // into members (on several threads when it is large), then added in
    // their order: the same table as adding one line's member at a time.
    std::vector<register_io::LineReader::Span> rivit;
    while (lukija.next_block(rivit)) {
      std::erase_if(rivit, [](const register_io::LineReader::Span& s) {
        return s.begin == s.end || s.begin[0] == ';';
      });
      register_io::ParsedMembers jasenet = register_io::parse_members(rivit);
      for (std::size_t i = 0; i < jasenet.members.size(); ++i) {
        r = lisaa_oma(jasenet.members[i]);
        if (!r.empty()) {
          // The id counter passes the ids read up to this member, itself
          // included, as when each line is read and then added.
          for (std::size_t j = 0; j <= i; ++j) {
            cJasen::huomioi_tunnus(jasenet.members[j]->tunnus_nro.arvo());
          }
          for (std::size_t j = i; j < jasenet.members.size(); ++j) delete jasenet.members[j];
          return kesken(r);
        }
      }
      cJasen::huomioi_tunnus(jasenet.largest_id);
      if (jasenet.out_of_memory) throw std::bad_alloc();
    }
    if (lukija.failed()) return kesken("Tiedosto ei aukea!");
  } catch (const std::bad_alloc&) {
    if (!taulukko_luotu) return "Tiedosto ei aukea!";
    return kesken("Ei saada tilaa uudelle alkiolle muistista!"_l1);
  }
  muutettu = 0;
  kesken_ladattu = false;
  return "";
}

std::string cJasenet::talleta(const std::string& tiedosto) {
  if (!muutettu) return "";
  const std::string kohde = tiedosto.empty() ? tiedoston_nimi : tiedosto;
  if (kielletty_kohde(kohde)) return kKeskenLadattuViesti;

  // A table that never had a file name has nowhere to go.
  if (kohde.empty()) return "Tiedosto ei aukea!";
  // Memory for a member's line can run out; the save then fails like a
  // write, and the temporary file goes with the writer.
  try {
    safe_file::Replacement tiedosto_ulos(kohde);
    if (!tiedosto_ulos.ok()) return "Tiedosto ei aukea!";
    // The writer is buffered, so a failure may surface only at a later write
    // or at the commit; the bytes that reached the file tell whether the
    // header got through.
    const std::string otsikko = koko_nimi + "\n" + std::to_string(max_lkm) + "\n";
    auto virhe = [&] {
      return tiedosto_ulos.written() < otsikko.size()
                 ? std::string("Otsikkotietoja ei voi kirjoittaa!")
                 : std::string("Alkiota ei voi kirjoittaa!");
    };
    if (!tiedosto_ulos.write(otsikko)) return virhe();

    // The member lines are formatted a round of members at a time on
    // several threads, one round while the one before it is written.
    const bool kirjoitettu = parallel::texts_in_rounds(
        static_cast<std::size_t>(lkm), kTallennusKierros, kRivejaSaikeelle, kTallennusSaikeita,
        [this](std::size_t i, std::string& pala) {
          alkiot[i]->lisaa_jonona(pala);
          pala += '\n';
        },
        [&](const std::vector<std::string>& palat) {
          for (const std::string& pala : palat) {
            if (!tiedosto_ulos.write(pala)) return false;
          }
          return true;
        });
    if (!kirjoitettu) return virhe();
    if (!tiedosto_ulos.commit()) return virhe();
  } catch (const std::bad_alloc&) {
    return "Alkiota ei voi kirjoittaa!";
  }
  muutettu = 0;
  tiedoston_nimi = kohde;
  return "";
}

int cJasenet::tee_varmuuskopio(const std::string& tarkenne) {
  bak_nimi = tiedoston_nimi;
  vaihda_tarkenne(bak_nimi, tarkenne.c_str());
  // A register whose extension already is the backup's: there is nothing
  // to keep it under, and the register file must stay.
  if (bak_nimi == tiedoston_nimi) return 1;
  return safe_file::keep_backup(tiedoston_nimi, bak_nimi);
}
