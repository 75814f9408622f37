// The journal's texts for the user, in Finnish (Latin-1).
#include <ctime>
#include <string>

#include "register/journal_text.h"
#include "util/latin1.h"

namespace journal {
namespace {

// A count and its noun: the singular after 1, the partitive otherwise.
struct Noun {
  const char* one;
  const char* many;
};

// "N noun" as Finnish says it after N.
std::string counted(int n, const Noun& noun) {
  return std::to_string(n) + ' ' + (n == 1 ? noun.one : noun.many);
}

// "1 a, 2 b" of the counts that are not 0.
std::string listed(const int* counts, const Noun* nouns, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    // A zero count is skipped but i still advances, so counts[i] must belong to nouns[i]: {5, 1,
    // 1, 0} with kChangeNouns gives "5 lisäystä, 1 korjaus, 1 poisto".
    if (counts[i] == 0) continue;
    // Tests the text, not i, so skipped leading kinds leave no comma at the start.
    if (!s.empty()) s += ", ";
    s += counted(counts[i], nouns[i]);
  }
  return s;
}

// Matched by position with counts in question_text: added, changed, deleted, fees. A new kind
// needs a row here, a count there and a larger length passed to listed.
constexpr Noun kChangeNouns[] = {
    {"lisäys"_l1, "lisäystä"_l1},
    {"korjaus", "korjausta"},
    {"poisto", "poistoa"},
    {"maksumuutos", "maksumuutosta"},
};

// Row order follows counts in drops_text, from torn_tail to other_register.
constexpr Noun kDropNouns[] = {
    {"katkennut loppu", "katkennutta loppua"},
    {"väärä tarkistussumma"_l1, "väärää tarkistussummaa"_l1},
    {"tuntematon laji", "tuntematonta lajia"},
    {"liian pitkä"_l1, "liian pitkää"_l1},
    {"rikkinäinen rivi"_l1, "rikkinäistä riviä"_l1},
    {"toisen rekisterin merkintä"_l1, "toisen rekisterin merkintää"_l1},
};

}  // namespace

std::string question_text(const Summary& s) {
  const int n = s.changes();
  if (n == 0) return "";
  const std::time_t t = static_cast<std::time_t>(s.last_time);
  std::tm local{};
  ::localtime_r(&t, &local);
  // Room for the widest result: five ints of up to 11 characters, 8 of separators and the NUL make
  // 64.
  char when[64];
  // tm_mon counts from 0 and tm_year from 1900, so 11 and 126 print as 12.2026.
  std::snprintf(when, sizeof when, "%d.%d.%d klo %d.%02d", local.tm_mday, local.tm_mon + 1,
                local.tm_year + 1900, local.tm_hour, local.tm_min);
  const int counts[] = {s.added, s.changed, s.deleted, s.fees};
  std::string text = "Edellinen ajo päättyi kesken "_l1;
  text += when;
  // The sentence's number follows the total n, while each listed noun follows its own count.
  text += n == 1 ? ". Tallentamaton muutos 1 (" : ". Tallentamattomia muutoksia " + std::to_string(n) + " (";
  text += listed(counts, kChangeNouns, 4);
  text += n == 1 ? "). Palautetaanko se?" : "). Palautetaanko ne?";
  return text;
}

std::string drops_text(const Drops& d) {
  const int n = d.total();
  if (n == 0) return "";
  const int counts[] = {d.torn_tail, d.bad_checksum, d.bad_kind, d.too_large, d.bad_frame,
                        d.other_register};
  std::string text = "Hylättiin "_l1;
  text += n == 1 ? "1 merkintä ("_l1 : std::to_string(n) + " merkintää ("_l1;
  text += listed(counts, kDropNouns, 6);
  text += ").";
  return text;
}

}  // namespace journal
