// Console screen, keys and the program's console output stream, on top of the
// console device.
#include "util/console.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/console_device.h"
#include "util/text.h"

namespace {

// The 80 columns of the screen: no character in column 79.
constexpr int MAX_X_80 = 79;

// The screen state: one for the program, constant-initialised, so that
// static initialisers may already write to the console.
struct cNaytonTila {
  int max_x = MAX_X_80;
  int max_y = 50;
  int kursori_x = 0;
  int kursori_y = 0;
  // The window width max_x was last set from.
  int tunnettu_leveys = 0;
};
cNaytonTila tila;

// Longest text one kirjoita call writes.
constexpr int KIRJOITA_ENINTAAN = 299;

constexpr int laajennettu(int scan) { return scan * 256; }

// The usable width follows the window: at most the 80 columns (max_x 79),
// in a narrower window one column less than it has, so that nothing is
// written into its last column and the terminal never wraps or scrolls by
// itself. A new width sets the limit afresh; otherwise a limit that kursori
// raised stays, but never beyond the window's last column. Returns that
// last column (0-based).
int seuraa_leveytta(platform::ConsoleDevice& laite) {
  int sarakkeet = 0;
  int rivit = 0;
  laite.screen_size(sarakkeet, rivit);
  const int reuna = std::max(sarakkeet - 1, 0);
  if (sarakkeet != tila.tunnettu_leveys) {
    tila.tunnettu_leveys = sarakkeet;
    tila.max_x = std::min(MAX_X_80, reuna);
  } else if (tila.max_x > reuna) {
    tila.max_x = reuna;
  }
  return reuna;
}

// The key map: (code from the console, code delivered), searched from the top.
struct Nappainkartta {
  int koodi;
  int kartta;
};
constexpr Nappainkartta nappainkartta[] = {
    {0x0A, KOODI_ENTER},
    {0x1B, KOODI_ESC},
    {laajennettu(0x48), KOODI_YLOS},
    {laajennettu(0x50), KOODI_ALAS},
    {laajennettu(0x4B), KOODI_VASEN},
    {laajennettu(0x4D), KOODI_OIKEA},
    {laajennettu(0x47), KOODI_HOME},
    {laajennettu(0x4F), KOODI_END},
    {0x7F, KOODI_DEL_MERKKI},
    {laajennettu(0x53), KOODI_DELETE},
    {laajennettu(0x0E), KOODI_ALT_BACKSPACE},
};

// Writes the whole lines at the start of [p, loppu) that need no clipping
// (shorter than max_x, starting at column 0) as kirjoita_rivit would, but
// many lines to a device write and with one cursor read after the last of
// them: the screen gets the same characters, and kursori_x, kursori_y and
// max_y come out the same, since a line end leaves the cursor in column 0
// and only moves it down. Returns where the lines it wrote end.
const char* kokonaiset_rivit(const char* p, const char* loppu, platform::ConsoleDevice& laite) {
  constexpr std::size_t KOKO = 1 << 14;
  char dos[KOKO];
  std::size_t kaytetty = 0;
  auto laheta = [&] {
    laite.write(std::string_view(dos, kaytetty));
    kursori(tila.kursori_x, tila.kursori_y);
    kaytetty = 0;
  };
  while (tila.kursori_x == 0 && p < loppu && tila.max_x > 0 &&
         static_cast<std::size_t>(tila.max_x) + 2 <= KOKO) {
    if (KOKO - kaytetty < static_cast<std::size_t>(tila.max_x) + 2) {
      laheta();
      continue;
    }
    // The line end must come within the first max_x characters.
    const std::size_t raja =
        std::min(static_cast<std::size_t>(tila.max_x), static_cast<std::size_t>(loppu - p));
    const char* rivinvaihto = static_cast<const char*>(std::memchr(p, '\n', raja));
    if (!rivinvaihto) break;  // clipping needed, or no line end: the general way
    const std::size_t pituus = static_cast<std::size_t>(rivinvaihto - p);
    latin1_dos(dos + kaytetty, p, pituus);
    kaytetty += pituus;
    dos[kaytetty++] = '\r';
    dos[kaytetty++] = '\n';
    p = rivinvaihto + 1;
  }
  if (kaytetty > 0) laheta();
  return p;
}

// Writes n Latin-1 characters (no NUL among them) at the cursor: line by
// line at each '\n', each line clipped before column max_x and converted to
// the DOS code page, CR LF and a cursor read after each line end. Lines are
// found with memchr rather than the shared tokenizer, so that writing never
// disturbs a caller's own cutting loop.
void kirjoita_rivit(const char* teksti, std::size_t n) {
  if (n == 0) return;  // nothing to write: the state stays as it is
  platform::ConsoleDevice& laite = platform::console_device();
  seuraa_leveytta(laite);
  const char* p = teksti;
  const char* loppu = teksti + n;
  for (;;) {
    const char* rivinvaihto =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(loppu - p)));
    const char* rivin_loppu = rivinvaihto ? rivinvaihto : loppu;
    long pituus = rivin_loppu - p;
    if (tila.kursori_x + pituus >= tila.max_x) pituus = tila.max_x - tila.kursori_x;
    // A line's last piece and its CR LF go to the device in one write.
    char dos[KIRJOITA_ENINTAAN + 2];
    std::size_t kaytetty = 0;
    if (pituus > 0) {
      tila.kursori_x += static_cast<int>(pituus);
      while (pituus > 0) {
        long osa = pituus < KIRJOITA_ENINTAAN ? pituus : KIRJOITA_ENINTAAN;
        latin1_dos(dos, p, static_cast<std::size_t>(osa));
        kaytetty = static_cast<std::size_t>(osa);
        p += osa;
        pituus -= osa;
        if (pituus > 0 || !rivinvaihto) {
          laite.write(std::string_view(dos, kaytetty));
          kaytetty = 0;
        }
      }
    }
    if (!rivinvaihto) return;
    dos[kaytetty++] = '\r';
    dos[kaytetty++] = '\n';
    laite.write(std::string_view(dos, kaytetty));
    kursori(tila.kursori_x, tila.kursori_y);
    p = kokonaiset_rivit(rivinvaihto + 1, loppu, laite);
  }
}

}  // namespace

int max_x() { return tila.max_x; }
int max_y() { return tila.max_y; }
int kursori_x() { return tila.kursori_x; }
int kursori_y() { return tila.kursori_y; }

void palauta_naytto_alkutilaan() { tila = cNaytonTila{}; }

int lue_koodi() {
  platform::ConsoleDevice& laite = platform::console_device();
  int merkki = laite.read_key_byte();
  int koodi;
  if (merkki == 0) {
    koodi = laajennettu(laite.read_key_byte());
  } else {
    koodi = static_cast<unsigned char>(dos_latin1(static_cast<char>(merkki)));
  }
  for (const Nappainkartta& k : nappainkartta) {
    if (k.koodi == koodi) return k.kartta;
  }
  return koodi;
}

int tyhjenna_naytto() {
  platform::console_device().clear_screen();
  tila.kursori_x = 0;
  tila.kursori_y = 0;
  return 0;
}

int kirjoita(const char* teksti) {
  if (!teksti) return 0;
  kirjoita_rivit(teksti, strnlen(teksti, KIRJOITA_ENINTAAN));
  return 0;
}

int siirry(int x, int y) {
  platform::ConsoleDevice& laite = platform::console_device();
  seuraa_leveytta(laite);
  if (x > tila.max_x) x = tila.max_x;
  if (y > tila.max_y) y = tila.max_y;
  laite.move_cursor(x + 1, y + 1);
  tila.kursori_x = x;
  tila.kursori_y = y;
  return 0;
}

int nayton_koko(int& leveys, int& korkeus) {
  seuraa_leveytta(platform::console_device());
  leveys = tila.max_x;
  korkeus = tila.max_y;
  return 0;
}

int kursori(int& x, int& y) {
  platform::ConsoleDevice& laite = platform::console_device();
  int sarake = 1;
  int rivi = 1;
  laite.cursor_position(sarake, rivi);
  const int reuna = seuraa_leveytta(laite);
  x = sarake - 1;
  y = rivi - 1;
  if (x > tila.max_x) tila.max_x = std::min(x, reuna);
  if (y > tila.max_y) tila.max_y = y;
  return 0;
}

int ikkunan_korkeus() {
  int sarakkeet = 0;
  int rivit = 0;
  platform::console_device().screen_size(sarakkeet, rivit);
  return rivit;
}

int ikkunan_leveys() {
  int sarakkeet = 0;
  int rivit = 0;
  platform::console_device().screen_size(sarakkeet, rivit);
  return sarakkeet;
}

int kursorin_x() {
  int x, y;
  kursori(x, y);
  return x;
}

int kursorin_y() {
  int x, y;
  kursori(x, y);
  return y;
}

int avaa_naytto() { return tyhjenna_naytto(); }

int sulje_naytto() { return 0; }

wstreambuf::~wstreambuf() = default;

wstreambuf::int_type wstreambuf::overflow(int_type c) {
  // kirjoita of the one-character text c (a NUL writes nothing).
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    char merkki = traits_type::to_char_type(c);
    if (merkki != '\0') kirjoita_rivit(&merkki, 1);
  }
  return 0;
}

// Writing the characters one at a time through kirjoita would cut nothing
// (each call gets one character) and would skip a NUL; so every run between
// NULs is written whole, with the same result on the screen.
std::streamsize wstreambuf::xsputn(const char* s, std::streamsize n) {
  const char* p = s;
  const char* loppu = s + n;
  while (p < loppu) {
    const char* nul =
        static_cast<const char*>(std::memchr(p, '\0', static_cast<std::size_t>(loppu - p)));
    const char* osan_loppu = nul ? nul : loppu;
    if (osan_loppu > p) kirjoita_rivit(p, static_cast<std::size_t>(osan_loppu - p));
    p = nul ? nul + 1 : loppu;
  }
  return n;
}

int wstreambuf::sync() {
  platform::console_device().flush();
  return 0;
}

// Built before every ordinary static object of the program (and destroyed
// after them), so that other static initialisers and destructors may write
// to the console.
__attribute__((init_priority(200))) wstreambuf konsolin_puskuri;
__attribute__((init_priority(200))) std::ostream konsoli(&konsolin_puskuri);
