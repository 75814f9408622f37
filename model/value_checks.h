#pragma once
// Value checks: character-set normalisers, number <-> text conversions that
// know the two reserved values, and calendar date validation.

// Reserved values of the number fields.
constexpr int TYHJA_ARVO = -2147483647;        // the empty number, text ""
constexpr int YHTASUURUUS_ARVO = -2147483646;  // text "=="

// Normalisers: change the NUL-terminated buffer in place and return it.
char* t_int(char* s);          // keeps only "0123456789"
char* t_postinumero(char* s);  // keeps only "0123456789" (same as t_int)
char* t_double(char* s);       // a ',' becomes '.', then keeps only "0123456789."
char* t_puh(char* s);          // keeps only "0123456789- ", and a '+' that begins the number
char* t_hetu(char* s);         // upper case, then identity-code characters and "A+-"

// Number to text: the reserved values give their texts, anything else is
// formatted with muoto ("%d", "%4.2lf"); at most koko - 1 characters.
char* int_jonoksi(char* buf, int koko, int luku, const char* muoto);
char* double_jonoksi(char* buf, int koko, double luku, const char* muoto);
// Text to number: a reserved text (exactly) gives its value; otherwise the
// scan of muoto ("%d", "%lf"), TYHJA_ARVO when nothing can be read.
int jono_intiksi(const char* jono, const char* muoto);
double jono_doubleksi(const char* jono, const char* muoto);

struct cPvm {
  int pv;  // day of month
  int kk;  // month 1..12
  int vv;  // full year
};

bool karkausvuosi(int vuosi);
// 0 = valid; 1 month < 1, 2 month > 12, 3 day < 1, 4 day past the month's end.
int tarkista_pvm(const cPvm& pvm);
// A date ddmmyy at the start of jono, the year read as vuosisata + yy;
// 0 = valid, non-zero otherwise (1 also for a text too short or unreadable).
int tarkista_ppkkvv(const char* jono, int vuosisata = 1900);
// The six digits ddmmyy at the start of jono as one number, when its first
// six characters are digits; false otherwise (the caller then scans the
// text as "%2d%2d%2d" or "%6ld" reads it, which give the same for six
// digits).
bool kuusi_numeroa(const char* jono, long& luku);
