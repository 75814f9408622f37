#pragma once
// Console screen, keys and the program's console output stream.
//
// Text handed to this layer is Latin-1; the Finnish letters are converted to
// the DOS code page on output and back on key input. No character is ever
// written in column max_x or beyond, so the console never wraps by itself.
// max_x follows the window's width: 79 (80 columns) in a window that wide
// or wider, one less than its columns in a narrower one, set afresh when
// the width changes.
#include <ostream>
#include <streambuf>

// Editing codes delivered by lue_koodi after the key map.
constexpr int KOODI_HOME = 0x01;
constexpr int KOODI_VASEN = 0x02;  // Left arrow
constexpr int KOODI_DELETE = 0x04;
constexpr int KOODI_END = 0x05;
constexpr int KOODI_OIKEA = 0x06;  // Right arrow
constexpr int KOODI_BACKSPACE = 0x08;
constexpr int KOODI_DEL_MERKKI = 0x0B;  // the DEL character 0x7F
constexpr int KOODI_ENTER = 0x0D;
constexpr int KOODI_ALAS = 0x0E;  // Down arrow
constexpr int KOODI_YLOS = 0x10;  // Up arrow
constexpr int KOODI_ALT_BACKSPACE = 0x19;
constexpr int KOODI_ESC = 0x1B;

// The screen state, private to this layer and read through these.
int max_x();      // 79 at first: no character in column max_x or beyond (see above)
int max_y();      // 50 at first: row limit for cursor moves
int kursori_x();  // cursor column as last known, 0-based
int kursori_y();  // cursor row as last known, 0-based
// For tests and fuzzing: the screen state back to its initial values (the
// cursor at 0, 0, the limits 79 and 50, no window width seen yet).
void palauta_naytto_alkutilaan();

// Waits for one key without echo; a character code 1..255 (Latin-1), an
// editing code, or an unmapped extended key as scan code * 256.
int lue_koodi();
// Clears the console; the cursor goes to 0, 0.
int tyhjenna_naytto();
// Writes Latin-1 text at the cursor (at most 299 characters), clipped before
// column max_x; each '\n' becomes CR LF.
int kirjoita(const char* teksti);
// Moves the cursor to column x, row y (0-based, cut to max_x / max_y).
int siirry(int x, int y);
// Gives max_x and max_y (after following the window's width). Kept with
// kursorin_x and kursorin_y as part of this layer's interface; the program
// itself reads the limits through max_x() and max_y().
int nayton_koko(int& leveys, int& korkeus);
// Reads the real cursor position (0-based), raising max_x / max_y when it lies
// beyond them (max_x never beyond the window's last column).
int kursori(int& x, int& y);
// The window's height in rows; 0 when the screen has no bottom (the output
// is not a terminal).
int ikkunan_korkeus();
// The window's width in columns; 0 when the output is not a terminal.
int ikkunan_leveys();
// The x or the y of kursori. Kept as part of this layer's interface (see
// nayton_koko); the program itself calls kursori.
int kursorin_x();
int kursorin_y();
int avaa_naytto();
int sulje_naytto();

// Stream buffer without a buffer area: every character goes through kirjoita.
// A run of characters is handed over in one piece (xsputn); the screen shows
// exactly what writing them one by one through kirjoita would show.
// std::flush (and std::endl) sends the console's buffered output on at once,
// one system call each: end bulk lines with '\n'.
class wstreambuf : public std::streambuf {
 public:
  ~wstreambuf() override;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;
};

// The program's console output stream.
extern std::ostream konsoli;
