// Classifying a bank file's payments.
#include "model/payment_matching.h"

#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "model/reference.h"

namespace {

// The member id a payment's reference names, if it is a valid national or
// RF reference of one.
std::optional<std::int64_t> viitteen_jasenid(const std::string& viite) {
  const std::string v = viite_koneelle(viite);
  if (v.size() >= 2 && (v[0] == 'R' || v[0] == 'r') && (v[1] == 'F' || v[1] == 'f')) {
    const std::string runko = rf_runko(v);
    if (runko.empty()) return std::nullopt;
    return viitteen_jasen(runko);
  }
  return viitteen_jasen(v);
}

// The account's comparable form: the BBAN of a Finnish IBAN, or the text
// itself (a KTL file gives the BBAN).
std::string tili(const std::string& t) {
  const std::string b = iban_bban(t);
  return b.empty() ? iban_koneelle(t) : b;
}

std::string avain(const std::string& arkisto, int paikka, bool peruutus) {
  return arkisto + '\x01' + std::to_string(paikka) + (peruutus ? "-" : "+");
}

}  // namespace

long cEsikatselu::kirjattavia() const {
  return lkm[static_cast<int>(cMaksunLuokka::TAYSI)] + lkm[static_cast<int>(cMaksunLuokka::OSA)] +
         lkm[static_cast<int>(cMaksunLuokka::YLI)] + lkm[static_cast<int>(cMaksunLuokka::PERUUTUS)];
}

cEsikatselu luokittele_maksut(const std::vector<cPankkimaksu>& maksut,
                              const std::vector<cMaksajaJasen>& jasenet, const cMaksukirja& kirja) {
  cEsikatselu e;
  e.maksut.reserve(maksut.size());
  std::unordered_map<std::int64_t, std::int64_t> maksettu, maksu;
  maksettu.reserve(jasenet.size());
  maksu.reserve(jasenet.size());
  for (const cMaksajaJasen& j : jasenet) {
    maksettu[j.id] = j.maksettu;
    maksu[j.id] = j.maksu;
  }
  // The ledger's bank records: payments by archive id and place (with the
  // member), reversals by the same.
  std::unordered_map<std::string, std::int64_t> kirjatut;
  for (const cKirjattuMaksu& m : kirja.maksut)
    if (m.laji == cMaksunLaji::PANKKI || m.laji == cMaksunLaji::PERUUTUS)
      kirjatut.emplace(avain(m.arkistotunnus, m.paikka, m.laji == cMaksunLaji::PERUUTUS), m.jasen);
  // The payments of this file that would be recorded, by the same key.
  std::unordered_map<std::string, std::pair<std::int64_t, std::int64_t>> tiedoston;
  std::unordered_set<std::string> nahdyt;
  const std::string oma_tili = kirja.asetukset.iban.empty() ? "" : tili(kirja.asetukset.iban);

  for (const cPankkimaksu& p : maksut) {
    cLuokiteltuMaksu l{cMaksunLuokka::TUNTEMATON_VIITE, 0};
    const std::string k = avain(p.arkistotunnus, p.paikka, p.peruutus);
    if (!nahdyt.insert(k).second && !e.kaksoismaksu) {
      e.kaksoismaksu = true;
      e.kaksoismaksun_rivi = p.rivi;
      e.kaksoismaksun_tunnus = p.arkistotunnus + " / " + std::to_string(p.paikka);
    }
    const auto jasen = viitteen_jasenid(p.viite);
    const bool tunnettu = jasen && maksu.count(*jasen);
    if (p.valuutta != "EUR") {
      l.luokka = cMaksunLuokka::MUU_VALUUTTA;
    } else if (!oma_tili.empty() && !p.tili.empty() && tili(p.tili) != oma_tili) {
      l.luokka = cMaksunLuokka::MUU_TILI;
    } else if (kirjatut.count(k)) {
      l.luokka = cMaksunLuokka::JO_KIRJATTU;
      l.jasen = kirjatut[k];
    } else if (p.peruutus) {
      // The payment it takes back: in the ledger, or earlier in this file.
      const std::string alkuperainen = avain(p.arkistotunnus, p.paikka, false);
      std::int64_t kenen = 0;
      std::int64_t paljonko = p.senttia;
      if (auto it = kirjatut.find(alkuperainen); it != kirjatut.end()) {
        kenen = it->second;
      } else if (auto t = tiedoston.find(alkuperainen); t != tiedoston.end()) {
        kenen = t->second.first;
      }
      if (kenen) {
        l.luokka = cMaksunLuokka::PERUUTUS;
        l.jasen = kenen;
        maksettu[kenen] -= paljonko;
        e.kirjattava_summa -= paljonko;
      } else {
        l.luokka = cMaksunLuokka::TUNTEMATON_PERUUTUS;
      }
    } else if (p.veloitus) {
      l.luokka = cMaksunLuokka::VELOITUS;
    } else if (p.senttia <= 0) {
      l.luokka = cMaksunLuokka::EI_SUMMAA;
    } else if (viite_koneelle(p.viite).empty()) {
      l.luokka = cMaksunLuokka::EI_VIITETTA;
    } else if (!tunnettu) {
      l.luokka = cMaksunLuokka::TUNTEMATON_VIITE;
    } else {
      l.jasen = *jasen;
      std::int64_t& paid = maksettu[*jasen];
      paid += p.senttia;
      const std::int64_t fee = maksu[*jasen];
      l.luokka = paid == fee ? cMaksunLuokka::TAYSI : paid < fee ? cMaksunLuokka::OSA : cMaksunLuokka::YLI;
      e.kirjattava_summa += p.senttia;
      tiedoston.emplace(k, std::make_pair(*jasen, p.senttia));
    }
    ++e.lkm[static_cast<int>(l.luokka)];
    e.maksut.push_back(l);
  }
  return e;
}
