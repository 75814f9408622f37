// The register session's journal: changes recorded by one session and
// replayed by the next, damage dropped and told, a journal of another
// version of the register or something else at its name kept aside.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "model/member.h"
#include "register/club.h"
#include "storage/journal.h"
#include "storage/journal_record.h"
#include "tests/common/temp_folder.h"
#include "util/latin1.h"

namespace {

constexpr const char* kRekisteri =
    "Kerho\n10\n1|Aho Ari||Tie 1|00100|HELSINKI||||||||\n2|Berg Bo||||||||||||\n";

// The record lines of the table, in order.
std::vector<std::string> rivit(const cVorna& v) {
  std::vector<std::string> r;
  for (int i = 0; i < v.jasenet().anna_lkm(); ++i) r.push_back(v.jasenet().anna(i).jonoksi());
  return r;
}

// The files of the folder whose names start with prefix.
std::vector<std::string> alkavat(const std::string& kansio, const std::string& prefix) {
  std::vector<std::string> nimet;
  if (DIR* d = ::opendir(kansio.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (std::string(e->d_name).rfind(prefix, 0) == 0) nimet.push_back(e->d_name);
    ::closedir(d);
  }
  return nimet;
}

// True when something stands at the name.
bool loytyy(const std::string& nimi) {
  struct stat st;
  return ::lstat(nimi.c_str(), &st) == 0;
}

class Paivakirja : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(TempFolder::write_file(rekisteri_, kRekisteri)); }

  // One session's changes, each recorded, ended without a save (as a kill
  // ends it): a member added, member 1 changed, member 2 deleted, another
  // added. The table as the session left it.
  std::vector<std::string> muutokset_ilman_talletusta() {
    cVorna v;
    EXPECT_EQ(v.tiedosto().avaa(rekisteri_, true).tila, cAvaus::kLadattu);
    cJasen uusi;
    uusi.aseta_kentta(1, "Cc Cc");
    uusi.rekisteroi();
    EXPECT_EQ(v.jasenet().lisaa(uusi), "");
    EXPECT_EQ(v.tiedosto().kirjaa_lisays(uusi), "");
    cJasen muutettu(v.jasenet().anna(0));
    muutettu.aseta_kentta(3, "Uusitie 2");
    EXPECT_EQ(v.jasenet().korvaa(0, muutettu), "");
    EXPECT_EQ(v.tiedosto().kirjaa_korjaus(muutettu), "");
    v.jasenet().poista(1);
    EXPECT_EQ(v.tiedosto().kirjaa_poisto(2), "");
    cJasen toinen;
    toinen.aseta_kentta(1, "Dd Dd");
    toinen.rekisteroi();
    EXPECT_EQ(v.jasenet().lisaa(toinen), "");
    EXPECT_EQ(v.tiedosto().kirjaa_lisays(toinen), "");
    EXPECT_EQ(TempFolder::read_file(rekisteri_), kRekisteri);
    return rivit(v);
  }

  TempFolder kansio_{"vorna-paivakirja"};
  const std::string rekisteri_ = kansio_.path("r.dat");
  const std::string paivakirja_ = kansio_.path("r.dat.journal");
};

// The next session asks with the counts, replays exactly the changes, and
// its save (with the backup) removes the journal. A session killed after
// a replay (and a change of its own) leaves both in the journal.
TEST_F(Paivakirja, TheNextSessionReplaysEveryChangeAndItsSaveRemovesTheJournal) {
  std::vector<std::string> odotettu = muutokset_ilman_talletusta();
  {
    cVorna v;
    ASSERT_EQ(v.tiedosto().avaa(rekisteri_, true).tila, cAvaus::kLadattu);
    const cRekisteritiedosto::cPaivakirjanTila t = v.tiedosto().tutki_paivakirja();
    ASSERT_EQ(t.tila, cRekisteritiedosto::cLoydetty::kKysy);
    EXPECT_NE(t.kysymys.find(". Tallentamattomia muutoksia 4 (2 lisäystä, 1 korjaus, 1 poisto). "
                             "Palautetaanko ne?"_l1),
              std::string::npos)
        << t.kysymys;
    EXPECT_EQ(t.huom, "");
    ASSERT_EQ(v.tiedosto().palauta_paivakirja(), "");
    EXPECT_EQ(rivit(v), odotettu);
    EXPECT_EQ(v.jasenet().onko_muutettu(), 1);
    cJasen uusi;
    uusi.aseta_kentta(1, "Ee Ee");
    uusi.rekisteroi();
    ASSERT_EQ(v.jasenet().lisaa(uusi), "");
    ASSERT_EQ(v.tiedosto().kirjaa_lisays(uusi), "");
    odotettu.push_back(uusi.jonoksi());
  }
  {
    cVorna v;
    ASSERT_EQ(v.tiedosto().avaa(rekisteri_, true).tila, cAvaus::kLadattu);
    EXPECT_NE(v.tiedosto().tutki_paivakirja().kysymys.find("muutoksia 5 (3 lisäystä"_l1),
              std::string::npos);
    ASSERT_EQ(v.tiedosto().palauta_paivakirja(), "");
    EXPECT_EQ(rivit(v), odotettu);
    int varmuuskopio = 1;
    ASSERT_EQ(v.tiedosto().talleta_varmuuskopioiden(varmuuskopio), "");
    EXPECT_EQ(varmuuskopio, 0);
    EXPECT_FALSE(loytyy(paivakirja_));
    EXPECT_EQ(TempFolder::read_file(kansio_.path("r.bak")), kRekisteri);
  }
  cVorna uudelleen;
  ASSERT_EQ(uudelleen.tiedosto().avaa(rekisteri_, true).tila, cAvaus::kLadattu);
  EXPECT_EQ(rivit(uudelleen), odotettu);
  EXPECT_EQ(uudelleen.tiedosto().tutki_paivakirja().tila, cRekisteritiedosto::cLoydetty::kEi);
}

// Changes and deletions replayed among added members find their member by
// id wherever the deletions before them moved it: the first, a middle and
// the last member deleted, members added by the journal changed and
// deleted, a change of a member deleted before it (nothing to change), a
// member added after deletions changed. The replay gives the table the
// session left.
TEST_F(Paivakirja, ChangesAndDeletionsFindTheirMemberAfterEarlierDeletions) {
  enum Teko { kLisaa, kKorjaa, kPoista };
  struct Askel {
    Teko teko;
    int kuka;  // kKorjaa, kPoista: the member by its order of appearance (0 and 1 are the file's)
  };
  const Askel askeleet[] = {
      {kLisaa, 0},  {kLisaa, 0},  {kPoista, 0}, {kKorjaa, 2}, {kPoista, 3}, {kLisaa, 0},
      {kKorjaa, 1}, {kPoista, 2}, {kKorjaa, 2}, {kLisaa, 0},  {kKorjaa, 5}, {kLisaa, 0},
      {kPoista, 5}, {kKorjaa, 6}, {kKorjaa, 4}, {kPoista, 1}, {kKorjaa, 1},
  };
  std::vector<std::string> odotettu;
  {
    cVorna v;
    ASSERT_EQ(v.tiedosto().avaa(rekisteri_, true).tila, cAvaus::kLadattu);
    std::vector<int> tunnukset = {1, 2};
    std::vector<cJasen> viimeiset = {v.jasenet().anna(0), v.jasenet().anna(1)};
    const auto indeksi = [&](int tunnus) {
      for (int i = 0; i < v.jasenet().anna_lkm(); ++i)
        if (v.jasenet().anna(i).tunnus_nro.arvo() == tunnus) return i;
      return -1;
    };
    int n = 0;
    for (const Askel& a : askeleet) {
      SCOPED_TRACE(n);
      ++n;
      if (a.teko == kLisaa) {
        cJasen uusi;
        uusi.aseta_kentta(1, "Uusi " + std::string(1, static_cast<char>('A' + n)));
        uusi.rekisteroi();
        ASSERT_EQ(v.jasenet().lisaa(uusi), "");
        ASSERT_EQ(v.tiedosto().kirjaa_lisays(uusi), "");
        tunnukset.push_back(uusi.tunnus_nro.arvo());
        viimeiset.push_back(uusi);
        continue;
      }
      const int tunnus = tunnukset[static_cast<std::size_t>(a.kuka)];
      const int i = indeksi(tunnus);
      if (a.teko == kPoista) {
        ASSERT_GE(i, 0);
        v.jasenet().poista(i);
        ASSERT_EQ(v.tiedosto().kirjaa_poisto(tunnus), "");
        continue;
      }
      cJasen muutettu(viimeiset[static_cast<std::size_t>(a.kuka)]);
      muutettu.aseta_kentta(3, "Katu " + std::to_string(n));
      // A deleted member's change is in the journal but not in the table.
      if (i >= 0) {
        ASSERT_EQ(v.jasenet().korvaa(i, muutettu), "");
      }
      ASSERT_EQ(v.tiedosto().kirjaa_korjaus(muutettu), "");
    }
    odotettu = rivit(v);
  }
  ASSERT_EQ(odotettu.size(), 2u);
  // With the records the question read, and with the replay reading the
  // journal itself.
  for (const bool kysytaan : {true, false}) {
    SCOPED_TRACE(kysytaan);
    cVorna v;
    ASSERT_EQ(v.tiedosto().avaa(rekisteri_, true).tila, cAvaus::kLadattu);
    if (kysytaan) {
      ASSERT_EQ(v.tiedosto().tutki_paivakirja().tila, cRekisteritiedosto::cLoydetty::kKysy);
    }
    ASSERT_EQ(v.tiedosto().palauta_paivakirja(), "");
    EXPECT_EQ(rivit(v), odotettu);
  }
}

// A journal large enough to be read in chunks and made into members on
// several threads: runs of added members with deletions and changes
// between them, and a damaged record among the added ones (dropped and
// told). The replay gives the table the records describe, in order, and
// the next member gets an id past every one replayed.
TEST_F(Paivakirja, ALargeJournalIsReplayedInOrder) {
  constexpr int kLisattyja = 30000;
  struct stat st;
  ASSERT_EQ(::stat(rekisteri_.c_str(), &st), 0);
  std::string tavut = journal::record::encode(journal::Kind::kIdentity, 1,
                                              journal::record::identity_payload(journal::identity_of(st)));
  // The member lines by id, in table order.
  std::vector<std::pair<int, std::string>> odotettu;
  {
    cVorna v;
    ASSERT_EQ(v.tiedosto().avaa(rekisteri_, false).tila, cAvaus::kLadattu);
    for (int i = 0; i < v.jasenet().anna_lkm(); ++i)
      odotettu.emplace_back(v.jasenet().anna(i).tunnus_nro.arvo(), v.jasenet().anna(i).jonoksi());
  }
  const auto rivi = [](int tunnus, const std::string& osoite) {
    std::string nimi;
    for (int n = tunnus; n > 0; n /= 26) nimi += static_cast<char>('a' + n % 26);
    nimi[0] = static_cast<char>(nimi[0] - 'a' + 'A');
    return std::to_string(tunnus) + "|Jasen " + nimi + "||" + osoite + "||||||||||";
  };
  const auto poista = [&](int tunnus) {
    tavut += journal::record::encode(journal::Kind::kDeleted, 3, std::to_string(tunnus));
    std::erase_if(odotettu, [&](const auto& j) { return j.first == tunnus; });
  };
  const auto korjaa = [&](int tunnus) {
    const std::string uusi = rivi(tunnus, "Uusitie 1");
    tavut += journal::record::encode(journal::Kind::kChanged, 4, std::to_string(tunnus) + " " + uusi);
    for (auto& j : odotettu)
      if (j.first == tunnus) j.second = uusi;
  };
  std::size_t vahingoitettava = 0;
  for (int tunnus = 3; tunnus < 3 + kLisattyja; ++tunnus) {
    const std::string tietue = journal::record::encode(journal::Kind::kAdded, 2, rivi(tunnus, ""));
    if (tunnus == 3 + kLisattyja / 2) {
      vahingoitettava = tavut.size() + tietue.size() - 3;  // in the line: the record is dropped
    } else {
      odotettu.emplace_back(tunnus, rivi(tunnus, ""));
    }
    tavut += tietue;
    if (tunnus % 10000 == 0) {
      poista(1);
      poista(tunnus - 5000);
      korjaa(tunnus - 1);
      korjaa(2);
    }
  }
  tavut[vahingoitettava] ^= 0x01;
  ASSERT_TRUE(TempFolder::write_file(paivakirja_, tavut));

  cVorna v;
  ASSERT_EQ(v.tiedosto().avaa(rekisteri_, true).tila, cAvaus::kLadattu);
  const cRekisteritiedosto::cPaivakirjanTila t = v.tiedosto().tutki_paivakirja();
  ASSERT_EQ(t.tila, cRekisteritiedosto::cLoydetty::kKysy);
  EXPECT_EQ(t.huom, "Hylättiin 1 merkintä (1 väärä tarkistussumma)."_l1);
  const journal::Summary ennen = journal::summarize(paivakirja_);
  // The journal goes on without the damaged record; the damaged one is kept.
  const std::string viesti = v.tiedosto().palauta_paivakirja();
  const std::string alku = "Vioittunut tiedosto jätettiin talteen nimellä "_l1;
  ASSERT_EQ(viesti.rfind(alku + paivakirja_ + ".", 0), 0u) << viesti;
  const std::string talteen = viesti.substr(alku.size(), viesti.size() - alku.size() - 1);
  EXPECT_EQ(TempFolder::read_file(talteen), tavut);
  const journal::Summary jatkuu = journal::summarize(paivakirja_);
  EXPECT_EQ(jatkuu.drops.total(), 0);
  EXPECT_EQ(jatkuu.changes(), ennen.changes());
  std::vector<std::string> odotetut_rivit;
  for (const auto& j : odotettu) odotetut_rivit.push_back(j.second);
  ASSERT_EQ(v.jasenet().anna_lkm(), static_cast<int>(odotettu.size()));
  EXPECT_EQ(rivit(v), odotetut_rivit);
  cJasen uusi;
  uusi.rekisteroi();
  EXPECT_EQ(uusi.tunnus_nro.arvo(), 3 + kLisattyja);
}

// A session that may only read leaves the journal as it is, neither replayed
// nor kept aside, and says so; the next session that can save is asked.
TEST_F(Paivakirja, AReadOnlySessionLeavesTheJournalForOneThatCanSave) {
  const std::vector<std::string> odotettu = muutokset_ilman_talletusta();
  const std::string tavut = TempFolder::read_file(paivakirja_);
  const auto tiedostoja = [&] {
    return std::distance(std::filesystem::directory_iterator(kansio_.path("")),
                         std::filesystem::directory_iterator());
  };
  const auto ennen = tiedostoja();
  {
    cVorna v;
    ASSERT_EQ(v.tiedosto().avaa(rekisteri_, false).tila, cAvaus::kLadattu);
    v.tiedosto().aseta_vain_luku("ei kirjoitusoikeutta");
    const cRekisteritiedosto::cPaivakirjanTila t = v.tiedosto().tutki_paivakirja();
    EXPECT_EQ(t.tila, cRekisteritiedosto::cLoydetty::kOdottaa);
    EXPECT_EQ(t.huom, "Tiedoston " + paivakirja_ +
                          " muutokset odottavat ajoa, joka voi tallettaa rekisterin; niitä ei "
                          "palautettu."_l1);
    EXPECT_EQ(v.jasenet().anna_lkm(), 2);
  }
  EXPECT_EQ(TempFolder::read_file(paivakirja_), tavut);
  EXPECT_EQ(tiedostoja(), ennen);
  cVorna v;
  ASSERT_EQ(v.tiedosto().avaa(rekisteri_, true).tila, cAvaus::kLadattu);
  ASSERT_EQ(v.tiedosto().tutki_paivakirja().tila, cRekisteritiedosto::cLoydetty::kKysy);
  ASSERT_EQ(v.tiedosto().palauta_paivakirja(), "");
  EXPECT_EQ(rivit(v), odotettu);
}

// A power cut's torn last record and a flipped byte: only whole records
// whose checksum holds are replayed, and the drops are told.
TEST_F(Paivakirja, DamagedRecordsAreDroppedAndTold) {
  struct Tapaus {
    const char* nimi;
    void (*vahingoita)(std::string&);
    const char* huom;
    int lkm;       // members after the replay
    bool talteen;  // the damaged journal is kept aside
  };
  const Tapaus tapaukset[] = {
      {"torn last record", [](std::string& s) { s.resize(s.size() - 5); },
       "Hylättiin 1 merkintä (1 katkennut loppu)."_l1, 2, false},
      {"flipped byte in the deletion",
       [](std::string& s) { s[s.find("poisto") + 12] ^= 0x01; },
       "Hylättiin 1 merkintä (1 väärä tarkistussumma)."_l1, 4, true},
  };
  for (const Tapaus& tapaus : tapaukset) {
    SCOPED_TRACE(tapaus.nimi);
    ASSERT_TRUE(TempFolder::write_file(rekisteri_, kRekisteri));
    ::unlink(paivakirja_.c_str());
    muutokset_ilman_talletusta();
    std::string sisalto = TempFolder::read_file(paivakirja_);
    tapaus.vahingoita(sisalto);
    ASSERT_TRUE(TempFolder::write_file(paivakirja_, sisalto));
    cVorna v;
    ASSERT_EQ(v.tiedosto().avaa(rekisteri_, true).tila, cAvaus::kLadattu);
    const cRekisteritiedosto::cPaivakirjanTila t = v.tiedosto().tutki_paivakirja();
    ASSERT_EQ(t.tila, cRekisteritiedosto::cLoydetty::kKysy);
    EXPECT_EQ(t.huom, tapaus.huom);
    const std::string viesti = v.tiedosto().palauta_paivakirja();
    if (tapaus.talteen) {
      EXPECT_EQ(viesti.rfind("Vioittunut tiedosto jätettiin talteen nimellä "_l1 + paivakirja_ + ".", 0), 0u)
          << viesti;
    } else {
      EXPECT_EQ(viesti, "");
    }
    EXPECT_EQ(v.jasenet().anna_lkm(), tapaus.lkm);
  }
}

// A journal of another version of the register (saved since by another
// run) and anything but a regular file at its name are kept aside, told,
// and nothing is replayed; the register file stays as it is.
TEST_F(Paivakirja, AJournalNotOfThisRegisterIsKeptAsideUnreplayed) {
  struct Tapaus {
    const char* nimi;
    void (*tee)(const std::string& paivakirja, const std::string& rekisteri);
    const char* huom;
  };
  const Tapaus tapaukset[] = {
      {"register saved since",
       [](const std::string&, const std::string& r) {
         TempFolder::write_file(r, "Kerho\n10\n1|Aho Ari||||||||||||\n");
       },
       "muutokset on tehty rekisterin toiseen versioon. Muutokset jätettiin tiedostoon "_l1},
      {"folder",
       [](const std::string& p, const std::string&) {
         ::unlink(p.c_str());
         ::mkdir(p.c_str(), 0700);
       },
       " ei voi lukea ("},
      {"symbolic link",
       [](const std::string& p, const std::string& r) {
         ::unlink(p.c_str());
         ::symlink(r.c_str(), p.c_str());
       },
       " ei voi lukea ("},
      {"FIFO",
       [](const std::string& p, const std::string&) {
         ::unlink(p.c_str());
         ::mkfifo(p.c_str(), 0600);
       },
       " ei voi lukea ("},
  };
  for (const Tapaus& tapaus : tapaukset) {
    SCOPED_TRACE(tapaus.nimi);
    TempFolder kansio("vorna-paivakirja-sivuun");
    const std::string r = kansio.path("r.dat");
    ASSERT_TRUE(TempFolder::write_file(r, kRekisteri));
    {
      cVorna v;
      ASSERT_EQ(v.tiedosto().avaa(r, true).tila, cAvaus::kLadattu);
      cJasen uusi;
      uusi.aseta_kentta(1, "Cc Cc");
      uusi.rekisteroi();
      ASSERT_EQ(v.tiedosto().kirjaa_lisays(uusi), "");
    }
    tapaus.tee(r + ".journal", r);
    const std::string ennen = TempFolder::read_file(r);
    cVorna v;
    ASSERT_EQ(v.tiedosto().avaa(r, true).tila, cAvaus::kLadattu);
    const int lkm = v.jasenet().anna_lkm();
    const cRekisteritiedosto::cPaivakirjanTila t = v.tiedosto().tutki_paivakirja();
    EXPECT_EQ(t.tila, cRekisteritiedosto::cLoydetty::kSivuun);
    EXPECT_NE(t.huom.find(tapaus.huom), std::string::npos) << t.huom;
    EXPECT_EQ(v.jasenet().anna_lkm(), lkm);
    EXPECT_EQ(v.jasenet().onko_muutettu(), 0);
    EXPECT_EQ(TempFolder::read_file(r), ennen);
    EXPECT_FALSE(loytyy(r + ".journal"));
    EXPECT_EQ(alkavat(kansio.path(""), "r.dat.journal.").size(), 1u);
  }
}

// A session that records nothing makes no journal, and a journal that
// holds only its first record (a kill before the first change reached it)
// is removed without a question.
TEST_F(Paivakirja, NoChangeNoJournal) {
  {
    cVorna v;
    ASSERT_EQ(v.tiedosto().avaa(rekisteri_, true).tila, cAvaus::kLadattu);
    EXPECT_EQ(v.tiedosto().tutki_paivakirja().tila, cRekisteritiedosto::cLoydetty::kEi);
  }
  EXPECT_FALSE(loytyy(paivakirja_));
  muutokset_ilman_talletusta();
  std::string sisalto = TempFolder::read_file(paivakirja_);
  ASSERT_TRUE(TempFolder::write_file(paivakirja_, sisalto.substr(0, sisalto.find('\n') + 1)));
  cVorna v;
  ASSERT_EQ(v.tiedosto().avaa(rekisteri_, true).tila, cAvaus::kLadattu);
  EXPECT_EQ(v.tiedosto().tutki_paivakirja().tila, cRekisteritiedosto::cLoydetty::kEi);
  EXPECT_FALSE(loytyy(paivakirja_));
}

}  // namespace
