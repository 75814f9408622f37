// Classifying a bank file's payments against the members and the ledger.
#include "model/payment_matching.h"

#include <gtest/gtest.h>

#include "model/reference.h"

namespace {

using L = cMaksunLuokka;

// An archive id: the letter and the number (built by appending: GCC 12
// warns falsely of an overlap in "K" + std::to_string(i) when inlined).
std::string tunnus(char kirjain, long numero) {
  std::string t(1, kirjain);
  t += std::to_string(numero);
  return t;
}

cPankkimaksu maksu(const std::string& viite, std::int64_t senttia, const std::string& arkisto, int paikka = 1) {
  cPankkimaksu p;
  p.viite = viite;
  p.senttia = senttia;
  p.arkistotunnus = arkisto;
  p.paikka = paikka;
  p.tili = "FI2112345600000785";
  return p;
}

// p changed by f.
template <class F>
cPankkimaksu muutettu(cPankkimaksu p, F f) {
  f(p);
  return p;
}

// Members 1 (fee 30, nothing paid), 2 (fee 30, 10 paid), 301 (fee 40).
const std::vector<cMaksajaJasen> kKolmeJasenta = {{1, 3000, 0}, {2, 3000, 1000}, {301, 4000, 0}};

// The club's account, and one payment of member 2 recorded before.
cMaksukirja kirja_vanhalla_maksulla() {
  cMaksukirja kirja;
  kirja.asetukset.iban = "FI2112345600000785";
  kirja.maksut = {{2, 1000, 20260101, cMaksunLaji::PANKKI, "VANHA", 1}};
  return kirja;
}

TEST(Luokittelu, EachPaymentGetsItsClass) {
  const std::vector<cMaksajaJasen>& jasenet = kKolmeJasenta;
  const cMaksukirja kirja = kirja_vanhalla_maksulla();

  struct Tapaus {
    cPankkimaksu p;
    L luokka;
    std::int64_t jasen;
  };
  const Tapaus tapaukset[] = {
      {maksu("10016", 3000, "A1"), L::TAYSI, 1},
      {maksu("00000000000000010029", 1000, "A2"), L::OSA, 2},  // member 2: 10 + 10 of 30
      {maksu("10 029", 2000, "A3"), L::YLI, 2},                 // then 20 more: over
      {maksu(rf_viite("13013"), 4000, "A4"), L::TAYSI, 301},    // RF form
      {maksu("13012", 4000, "A5"), L::TUNTEMATON_VIITE, 0},     // wrong check digit
      {maksu("RF12 13013", 4000, "A6"), L::TUNTEMATON_VIITE, 0},  // wrong RF check
      {maksu(jasenen_viite(77), 4000, "A7"), L::TUNTEMATON_VIITE, 0},  // nobody's id
      {maksu("", 500, "A8"), L::EI_VIITETTA, 0},
      {maksu("10016", 0, "A9"), L::EI_SUMMAA, 0},
      {muutettu(maksu("10016", 100, "B1"), [](auto& p) { p.veloitus = true; }), L::VELOITUS, 0},
      {muutettu(maksu("10016", 100, "B2"), [](auto& p) { p.valuutta = "SEK"; }), L::MUU_VALUUTTA, 0},
      {muutettu(maksu("10016", 100, "B3"), [](auto& p) { p.tili = "FI4947300010416310"; }), L::MUU_TILI, 0},
      // A KTL file gives the BBAN: the same account.
      {muutettu(maksu("10016", 100, "B4"), [](auto& p) { p.tili = "12345600000785"; }), L::YLI, 1},
      {maksu("10029", 1000, "VANHA"), L::JO_KIRJATTU, 2},
      // A reversal of the ledger's payment, of one earlier in this file, of nothing.
      {muutettu(maksu("10029", 1000, "VANHA"), [](auto& p) { p.peruutus = true; }), L::PERUUTUS, 2},
      {muutettu(maksu("10016", 3000, "A1"), [](auto& p) { p.peruutus = true; }), L::PERUUTUS, 1},
      {muutettu(maksu("10016", 3000, "C9"), [](auto& p) { p.peruutus = true; }), L::TUNTEMATON_PERUUTUS, 0},
      // The transactions of one batch share the entry's id: the place tells them apart.
      {maksu("13013", 100, "A4", 2), L::YLI, 301},
  };
  std::vector<cPankkimaksu> maksut;
  for (const Tapaus& t : tapaukset) maksut.push_back(t.p);
  const cEsikatselu e = luokittele_maksut(maksut, jasenet, kirja);
  ASSERT_EQ(e.maksut.size(), maksut.size());
  EXPECT_FALSE(e.kaksoismaksu);
  long lkm[MAKSUN_LUOKKIA] = {};
  for (std::size_t i = 0; i < maksut.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(e.maksut[i].luokka, tapaukset[i].luokka);
    EXPECT_EQ(e.maksut[i].jasen, tapaukset[i].jasen);
    ++lkm[static_cast<int>(tapaukset[i].luokka)];
  }
  for (int i = 0; i < MAKSUN_LUOKKIA; ++i) EXPECT_EQ(e.lkm[i], lkm[i]) << i;
  // Recorded: 30 + 10 + 20 + 40 + 1 + 1 (B4, A4/2) - 10 - 30 (the two reversals).
  EXPECT_EQ(e.kirjattava_summa, 3000 + 1000 + 2000 + 4000 + 100 + 100 - 1000 - 3000);
  EXPECT_EQ(e.kirjattavia(), 8);  // 2 full, 1 partly, 3 over, 2 reversals
}

TEST(Luokittelu, SamePaymentTwiceInOneFileIsAnError) {
  std::vector<cPankkimaksu> maksut = {maksu("10016", 1000, "X", 1), maksu("10016", 1000, "X", 2),
                                      maksu("10016", 1000, "X", 1)};
  maksut[2].rivi = 17;
  const cEsikatselu e = luokittele_maksut(maksut, {{1, 3000, 0}}, cMaksukirja{});
  EXPECT_TRUE(e.kaksoismaksu);
  EXPECT_EQ(e.kaksoismaksun_rivi, 17);
  EXPECT_EQ(e.kaksoismaksun_tunnus, "X / 1");
}

TEST(Luokittelu, FileAlreadyRecordedRecordsNothing) {
  const std::vector<cPankkimaksu> maksut = {maksu("10016", 1000, "X", 1), maksu("10016", 2000, "X", 2)};
  cMaksukirja kirja;
  for (const cPankkimaksu& p : maksut)
    kirja.maksut.push_back({1, p.senttia, 20260101, cMaksunLaji::PANKKI, p.arkistotunnus, p.paikka});
  const cEsikatselu e = luokittele_maksut(maksut, {{1, 3000, 3000}}, kirja);
  EXPECT_EQ(e.lkm[static_cast<int>(L::JO_KIRJATTU)], 2);
  EXPECT_EQ(e.kirjattavia(), 0);
  EXPECT_EQ(e.kirjattava_summa, 0);
  // One at a time without the list: the same counts, and each class returned.
  cMaksujenLuokittelija l({{1, 3000, 3000}}, kirja);
  l.pidetaan_lista = false;
  for (const cPankkimaksu& p : maksut) EXPECT_EQ(l.luokittele(p).luokka, L::JO_KIRJATTU);
  EXPECT_TRUE(l.esikatselu().maksut.empty());
  EXPECT_EQ(l.esikatselu().lkm[static_cast<int>(L::JO_KIRJATTU)], 2);
}

// Many keys (the tables grow many times over) and both ways of finding a
// member: ids from 1 with few gaps, and ids spread far wider than the members.
TEST(Luokittelu, ManyPaymentsFindTheirMembersDuplicatesAndReversals) {
  for (const std::int64_t askel : {std::int64_t{1}, std::int64_t{1000003}}) {
    std::vector<cMaksajaJasen> jasenet;
    cMaksukirja kirja;
    const int n = 5000;
    for (int i = n; i >= 1; --i) jasenet.push_back({i * askel, 3000, 0});
    for (int i = 1; i <= n; i += 2)
      kirja.maksut.push_back({i * askel, 100, 20260101, cMaksunLaji::PANKKI, tunnus('K', i), 1});
    cMaksujenLuokittelija l(jasenet, kirja);
    l.varaudu(n);
    for (int i = 1; i <= n; ++i) {
      const cLuokiteltuMaksu m = l.luokittele(maksu(jasenen_viite(i * askel), 3000, tunnus('T', i)));
      ASSERT_EQ(m.luokka, L::TAYSI) << askel << " " << i;
      ASSERT_EQ(m.jasen, i * askel);
    }
    EXPECT_EQ(l.luokittele(maksu(jasenen_viite((n + 1) * askel), 3000, "U")).luokka, L::TUNTEMATON_VIITE);
    EXPECT_EQ(l.luokittele(maksu(jasenen_viite(3 * askel), 3000, "K3")).luokka, L::JO_KIRJATTU);
    EXPECT_EQ(l.luokittele(maksu(jasenen_viite(4 * askel), 3000, "K4")).luokka, L::YLI);
    cPankkimaksu takaisin = maksu("", 3000, "T4321");
    takaisin.peruutus = true;
    const cLuokiteltuMaksu p = l.luokittele(takaisin);
    EXPECT_EQ(p.luokka, L::PERUUTUS);
    EXPECT_EQ(p.jasen, 4321 * askel);
    EXPECT_FALSE(l.esikatselu().kaksoismaksu);
    cPankkimaksu toinen = maksu(jasenen_viite(2 * askel), 3000, "T2");
    toinen.rivi = 99;
    l.luokittele(toinen);
    EXPECT_TRUE(l.esikatselu().kaksoismaksu);
    EXPECT_EQ(l.esikatselu().kaksoismaksun_rivi, 99);
  }
}

// The facts found before the register is at hand give every payment the
// class and member that classifying the payments one at a time gives, in
// turn and on threads sharing the members out. Returns the preview of the
// one-at-a-time way.
cEsikatselu vertaa_esityohon(const std::vector<cPankkimaksu>& maksut, const std::vector<cMaksajaJasen>& jasenet,
                             const cMaksukirja& kirja) {
  const cEsikatselu odotettu = luokittele_maksut(maksut, jasenet, kirja);
  const auto nakyma = [&](std::size_t i) { return maksun_nakyma(maksut[i]); };
  for (int saikeita : {1, 8})
  for (bool kerralla : {false, true}) {
    SCOPED_TRACE(::testing::Message() << saikeita << " threads, all at once " << kerralla);
    cMaksujenEsityo esityo = maksujen_esityo(maksut.size(), nakyma, saikeita);
    cMaksujenLuokittelija l(jasenet, kirja);
    if (kerralla) {
      page_vector<cLuokiteltuMaksu> luokat;
      l.luokittele_kaikki(maksut.size(), nakyma, esityo, luokat, saikeita);
      EXPECT_EQ(luokat.size(), l.esikatselu().maksut.size());
      for (std::size_t i = 0; i < luokat.size() && i < l.esikatselu().maksut.size(); ++i) {
        if (luokat[i].luokka != l.esikatselu().maksut[i].luokka || luokat[i].jasen != l.esikatselu().maksut[i].jasen) {
          ADD_FAILURE() << "the list and the preview differ at " << i;
          break;
        }
      }
    } else {
      for (std::size_t i = 0; i < maksut.size(); ++i) l.luokittele(nakyma(i), esityo, i);
    }
    const cEsikatselu& e = l.esikatselu();
    EXPECT_EQ(e.maksut.size(), odotettu.maksut.size());
    for (std::size_t i = 0; i < maksut.size() && i < e.maksut.size(); ++i) {
      if (e.maksut[i].luokka != odotettu.maksut[i].luokka || e.maksut[i].jasen != odotettu.maksut[i].jasen) {
        ADD_FAILURE() << "payment " << i << ": " << static_cast<int>(e.maksut[i].luokka) << " / "
                      << e.maksut[i].jasen << ", expected " << static_cast<int>(odotettu.maksut[i].luokka)
                      << " / " << odotettu.maksut[i].jasen;
        break;
      }
    }
    for (int k = 0; k < MAKSUN_LUOKKIA; ++k) EXPECT_EQ(e.lkm[k], odotettu.lkm[k]) << k;
    EXPECT_EQ(e.kirjattava_summa, odotettu.kirjattava_summa);
    EXPECT_EQ(e.kaksoismaksu, odotettu.kaksoismaksu);
    EXPECT_EQ(e.kaksoismaksun_rivi, odotettu.kaksoismaksun_rivi);
    EXPECT_EQ(e.kaksoismaksun_tunnus, odotettu.kaksoismaksun_tunnus);
  }
  return odotettu;
}

TEST(Luokittelu, FactsFoundBeforeGiveTheSameClasses) {
  const std::vector<cMaksajaJasen>& jasenet = kKolmeJasenta;
  const cMaksukirja kirja = kirja_vanhalla_maksulla();
  const auto peruutus = [](auto& p) { p.peruutus = true; };
  std::vector<cPankkimaksu> maksut = {
      // A reversal before the payment it takes back takes back nothing.
      muutettu(maksu("10016", 1000, "A1"), peruutus),
      maksu("10016", 1000, "A1"),
      maksu("10016", 1000, "A1"),  // the same payment again: refused
      maksu("00000000000000010029", 1000, "A2"),
      maksu("10 029", 2000, "A3"),
      maksu(rf_viite("13013"), 4000, "A4"),
      maksu("13013", 100, "A4", 2),
      maksu("13012", 4000, "A5"),
      maksu("", 500, "A6"),
      maksu("000 00", 500, "A7"),
      maksu("10016", 0, "A8"),
      muutettu(maksu("10016", 100, "B1"), [](auto& p) { p.veloitus = true; }),
      muutettu(maksu("10016", 100, "B2"), [](auto& p) { p.valuutta = "SEK"; }),
      muutettu(maksu("10016", 100, "B3"), [](auto& p) { p.tili = "FI4947300010416310"; }),
      muutettu(maksu("10016", 100, "B4"), [](auto& p) { p.tili = "12345600000785"; }),
      maksu("10029", 1000, "VANHA"),
      muutettu(maksu("10029", 1000, "VANHA"), peruutus),
      muutettu(maksu("10016", 3000, "A1"), peruutus),
      muutettu(maksu("10016", 3000, "A1"), peruutus),  // reversed twice
      muutettu(maksu("13013", 100, "A4", 2), peruutus),
      muutettu(maksu("10016", 3000, "C9"), peruutus),
      // A duplicate key first unknown, then paid: the paid one's member.
      maksu("99999", 700, "D1"),
      maksu("10016", 700, "D1"),
      muutettu(maksu("10016", 700, "D1"), peruutus),
  };
  for (std::size_t i = 0; i < maksut.size(); ++i) maksut[i].rivi = static_cast<long>(i) + 2;
  const cEsikatselu e = vertaa_esityohon(maksut, jasenet, kirja);
  EXPECT_EQ(e.maksut[0].luokka, L::TUNTEMATON_PERUUTUS);
  EXPECT_EQ(e.maksut[17].luokka, L::PERUUTUS);
  EXPECT_EQ(e.maksut[23].luokka, L::PERUUTUS);
  EXPECT_EQ(e.maksut[23].jasen, 1);
  EXPECT_EQ(e.kaksoismaksun_rivi, 4);
  // Without a ledger or an account of the settings.
  vertaa_esityohon(maksut, jasenet, cMaksukirja{});
}

TEST(Luokittelu, FactsOfAMillionthFileAreSharedAmongThreadsAlike) {
  // Enough payments for the keys to be shared among several threads, with
  // duplicates, reversals of earlier and later payments, and members paid
  // again and again.
  std::vector<cMaksajaJasen> jasenet;
  for (int i = 1; i <= 5000; ++i) jasenet.push_back({i, 1000 + i % 3 * 500, i % 7 == 0 ? 500 : 0});
  std::vector<cPankkimaksu> maksut;
  const int n = 300000;
  maksut.reserve(n);
  for (int i = 0; i < n; ++i) {
    const int jasen = i % 5003 + 1;  // a few names nobody
    // Payment i and i + 250002 share their key.
    cPankkimaksu p = maksu(jasenen_viite(jasen), 250 + i % 4 * 250, tunnus('K', i % 250002), 1 + i % 3);
    if (i % 97 == 0) p.peruutus = true;
    if (i % 1009 == 0) {  // takes back the next payment, before it comes
      p.peruutus = true;
      p.arkistotunnus = tunnus('K', (i + 1) % 250002);
      p.paikka = 1 + (i + 1) % 3;
    }
    p.rivi = i + 2;
    maksut.push_back(std::move(p));
  }
  const cEsikatselu e = vertaa_esityohon(maksut, jasenet, cMaksukirja{});
  EXPECT_TRUE(e.kaksoismaksu);
  EXPECT_GT(e.lkm[static_cast<int>(L::PERUUTUS)], 100);
  EXPECT_GT(e.lkm[static_cast<int>(L::TUNTEMATON_PERUUTUS)], 100);
  EXPECT_GT(e.lkm[static_cast<int>(L::TAYSI)], 100);
  EXPECT_GT(e.lkm[static_cast<int>(L::YLI)], 100);
  EXPECT_GT(e.lkm[static_cast<int>(L::TUNTEMATON_VIITE)], 100);
  // A ledger with payments of some of the file's keys (and reversals of
  // them), an account of the settings and payments to other accounts and
  // in other currencies.
  cMaksukirja kirja;
  kirja.asetukset.iban = "FI2112345600000785";
  for (int i = 0; i < 250002; i += 61)
    kirja.maksut.push_back({i % 5003 + 1, 500, 20260101, cMaksunLaji::PANKKI, tunnus('K', i), 1 + i % 3});
  // Of nobody: the reversal of payment 97 then takes back nothing.
  kirja.maksut.push_back({0, 500, 20260101, cMaksunLaji::PANKKI, "K97", 2});
  for (int i = 0; i < n; i += 89) maksut[static_cast<std::size_t>(i)].tili = "FI4947300010416310";
  for (int i = 0; i < n; i += 113) maksut[static_cast<std::size_t>(i)].valuutta = "SEK";
  const cEsikatselu k = vertaa_esityohon(maksut, jasenet, kirja);
  EXPECT_GT(k.lkm[static_cast<int>(L::JO_KIRJATTU)], 100);
  EXPECT_GT(k.lkm[static_cast<int>(L::MUU_TILI)], 100);
  EXPECT_GT(k.lkm[static_cast<int>(L::MUU_VALUUTTA)], 100);
  EXPECT_GT(k.lkm[static_cast<int>(L::PERUUTUS)], 100);
}

}  // namespace
