// Templates of fee letters and their places.
#include "ui/letter_template.h"

#include "util/latin1.h"

namespace {
// Expands a letter template in one pass from left to right, copying plain text and putting a value
// from the caller's list in place of each braced name; the two constants are the built-in
// templates.
constexpr std::string_view KIRJE =
    "Hyvä {nimi}\n\n"
    "Tässä on jäsenmaksusi vuodelle {vuosi}: {summa} €. Maksathan sen viimeistään "
    "{erapaiva} alla olevin tiedoin ja käytäthän viitettä {viite}, jotta maksu kirjautuu "
    "sinulle. Pankkisovellus lukee tiedot myös QR-koodista tai viivakoodista.\n\n"
    "Kiitos, että olet mukana!\n\n"
    "{kerho}";
constexpr std::string_view MUISTUTUS =
    "Hyvä {nimi}\n\n"
    "Vuoden {vuosi} jäsenmaksustasi ({summa} €) on kirjanpitomme mukaan vielä maksamatta "
    "{maksamatta} €. Maksathan sen viimeistään {erapaiva} alla olevin tiedoin viitteellä "
    "{viite}. Jos olet jo maksanut, tämä muistutus on aiheeton.\n\n"
    "{kerho}";
}  // namespace

std::string_view oletuspohja(bool muistutus) { return muistutus ? MUISTUTUS : KIRJE; }

std::string tayta_pohja(std::string_view pohja, const cPohjanArvot& arvot, std::string& virhe) {
  std::string ulos;
  // An empty template also gives an empty text, so only virhe tells a failure from success.
  virhe.clear();
  for (std::size_t i = 0; i < pohja.size(); ++i) {
    const char c = pohja[i];
    // Tested before single braces: "{{nimi}}" comes out as "{nimi}" and is not looked up.
    if ((c == '{' || c == '}') && i + 1 < pohja.size() && pohja[i + 1] == c) {
      ulos += c;
      ++i;
      continue;
    }
    if (c == '}') {
      virhe = "Kirjepohjassa on } ilman {"_l1;
      return "";
    }
    if (c != '{') {
      ulos += c;
      continue;
    }
    const std::size_t loppu = pohja.find('}', i);
    if (loppu == std::string_view::npos) {
      virhe = "Kirjepohjassa on { ilman }"_l1;
      return "";
    }
    const std::string_view nimi = pohja.substr(i + 1, loppu - i - 1);
    const std::string* arvo = nullptr;
    // With no break, the last of duplicate names wins.
    for (const auto& [n, a] : arvot)
      if (n == nimi) arvo = &a;
    if (arvo == nullptr) {
      virhe = "Kirjepohjassa on tuntematon kohta {"_l1 + std::string(nimi) + "}";
      return "";
    }
    // The value is not scanned again, so braces in it are printed as they stand.
    ulos += *arvo;
    // Leaves i on the closing brace, which the loop's own step then passes.
    i = loppu;
  }
  return ulos;
}
