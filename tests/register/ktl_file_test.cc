// A KTL file checked whole in parts on several threads gives what the
// reader that goes through the file a block at a time gives: the same
// result, the same first fault with its line, the same payments.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "register/bank_file.h"
#include "register/ktl_reader.h"
#include "tests/common/temp_folder.h"
#include "util/latin1.h"

namespace {

std::string rivi90(std::string r) {
  r.resize(90, ' ');
  return r;
}

// A payment record: archive id number n, reference, cents, correction.
std::string maksu(int n, const std::string& viite, long senttia, bool oikaisu, const std::string& nimi) {
  char arkisto[32], summa[32];
  std::snprintf(arkisto, sizeof arkisto, "260114ABCD%06d", n % 1000000);
  std::snprintf(summa, sizeof summa, "%010ld", senttia % 10000000000);
  std::string v(20 - viite.size(), '0');
  v += viite;
  std::string nm = nimi;
  nm.resize(12, ' ');
  return "312345600000785260115260114" + std::string(arkisto) + v + nm + "1A" + summa + (oikaisu ? "1" : "0") +
         "A ";
}

std::string summat(long maksuja, long summa, long oikaisuja, long oikaisusumma) {
  char s[96];
  std::snprintf(s, sizeof s, "9%06ld%011ld%06ld%011ld", maksuja, summa, oikaisuja, oikaisusumma);
  return rivi90(s);
}

// Three batches of payments (one a correction, some 7-bit names) as lines.
std::vector<std::string> erat() {
  std::vector<std::string> rivit;
  const char* const nimet[] = {"VIRTANEN MAI", "M[KEL[ \\RJ[", "NIEMI ANNA", "}ST|"};
  int n = 0;
  for (int era = 0; era < 3; ++era) {
    rivit.push_back(rivi90("02601160645121234567891"));
    long maksuja = 0, summa = 0, oikaisuja = 0, oikaisusumma = 0;
    for (int i = 0; i < 9 + era; ++i) {
      const bool oikaisu = i == 4;
      const long senttia = 1000 + 50 * i + era;
      // The correction takes back the batch's first payment (same archive id).
      rivit.push_back(maksu(oikaisu ? n - 4 : ++n, std::to_string(10016 + 13 * i), senttia, oikaisu,
                            nimet[i % 4]));
      (oikaisu ? oikaisuja : maksuja) += 1;
      (oikaisu ? oikaisusumma : summa) += senttia;
    }
    rivit.push_back(summat(maksuja, summa, oikaisuja, oikaisusumma));
  }
  return rivit;
}

std::string liitetty(const std::vector<std::string>& rivit, const char* loppu = "\n") {
  std::string t;
  for (const std::string& r : rivit) t += r + loppu;
  return t;
}

// The file nimi read in osia parts; nothing when it cannot be opened.
std::unique_ptr<cKtlTiedosto> lue_osissa(const std::string& nimi, int osia = 0) {
  const int fd = ::open(nimi.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::unique_ptr<cKtlTiedosto> k = cKtlTiedosto::lue(fd, 4, osia);
  ::close(fd);
  return k;
}

struct Luettu {
  cLuentatulos tulos;
  std::vector<cPankkimaksu> maksut;
};

// The text read as a file a block at a time.
Luettu lue_virtana(TempFolder& kansio, const std::string& teksti) {
  const std::string nimi = kansio.path("pankki.ktl");
  EXPECT_TRUE(TempFolder::write_file(nimi, teksti));
  Luettu l;
  const int fd = ::open(nimi.c_str(), O_RDONLY | O_CLOEXEC);
  l.tulos = lue_ktl_tiedostosta(fd, [&](const cPankkimaksu& m) { l.maksut.push_back(m); });
  ::close(fd);
  return l;
}

// What k read against what the reading a block at a time gave.
void vertaa_luettuun(const cKtlTiedosto& k, const Luettu& odotettu) {
  EXPECT_EQ(k.tulos().ok, odotettu.tulos.ok);
  EXPECT_EQ(k.tulos().virhe, odotettu.tulos.virhe);
  EXPECT_EQ(k.tulos().maksuja, odotettu.tulos.maksuja);
  ASSERT_EQ(k.maksuja(), odotettu.maksut.size());
  cPankkimaksu m;
  for (std::size_t i = 0; i < k.maksuja(); ++i) {
    const cPankkimaksu& o = odotettu.maksut[i];
    k.maksu(i, m);
    EXPECT_TRUE(m == o) << "payment " << i << " on line " << o.rivi;
    // The classification's view of it, made without the record.
    EXPECT_TRUE(k.nakyma(i) == maksun_nakyma(o)) << "payment " << i << " on line " << o.rivi;
  }
}

// The text checked whole and read from its file in parts, each way in
// several numbers of parts, so that the parts' borders fall on and
// around every line.
void vertaa(const std::string& teksti, TempFolder& kansio) {
  const Luettu odotettu = lue_virtana(kansio, teksti);
  for (int osia : {1, 2, 3, 5, 8, 40}) {
    SCOPED_TRACE("osia " + std::to_string(osia));
    vertaa_luettuun(cKtlTiedosto(teksti, osia), odotettu);
    const std::unique_ptr<cKtlTiedosto> tiedostosta = lue_osissa(kansio.path("pankki.ktl"), osia);
    ASSERT_TRUE(tiedostosta);
    vertaa_luettuun(*tiedostosta, odotettu);
  }
}

TEST(KtlWhole, AGoodFileReadsTheSameInAnyNumberOfParts) {
  TempFolder kansio;
  const std::vector<std::string> rivit = erat();
  vertaa(liitetty(rivit), kansio);
  vertaa(liitetty(rivit, "\r\n"), kansio);
  std::string ilman = liitetty(rivit);
  ilman.pop_back();  // no line end after the last record
  vertaa(ilman, kansio);
  vertaa(liitetty(rivit) + "\n\r\n", kansio);  // blank lines at the end
  const Luettu l = lue_virtana(kansio, liitetty(rivit));
  ASSERT_TRUE(l.tulos.ok) << l.tulos.virhe;
  EXPECT_EQ(l.maksut.size(), 30u);
}

TEST(KtlWhole, EachFaultOnEachLineIsTheSameFirstFault) {
  TempFolder kansio;
  const std::vector<std::string> rivit = erat();
  // Faults of a line by itself and of its place, put on every line in turn,
  // so that the parts' borders fall before, on and after them.
  const auto lyhyt = [](std::string r) { return r.substr(0, 89); };
  // Written over in place (GCC 12's -Wrestrict misreads replace() of a
  // literal in optimised builds).
  const auto kirjain = [](std::string r) { return r[80] = 'x', r; };
  const auto paiva = [](std::string r) {
    const std::string_view d = "261315";
    std::copy(d.begin(), d.end(), r.begin() + 15);
    return r;
  };
  const auto oikaisu = [](std::string r) { return r[87] = '2', r; };
  const auto laji = [](std::string r) { return r[0] = '4', r; };
  const auto nul = [](std::string r) { return r[0] = '\0', r; };
  const auto summa9 = [](std::string r) { return r[10] = r[10] == '9' ? '8' : '9', r; };
  std::vector<std::string (*)(std::string)> viat = {lyhyt, kirjain, paiva, oikaisu, laji, nul, summa9};
  for (std::size_t v = 0; v < viat.size(); ++v) {
    for (std::size_t k = 0; k < rivit.size(); ++k) {
      SCOPED_TRACE("fault " + std::to_string(v) + " on line " + std::to_string(k + 1));
      std::vector<std::string> r = rivit;
      r[k] = viat[v](r[k]);
      vertaa(liitetty(r), kansio);
    }
  }
  for (std::size_t k = 1; k < rivit.size(); ++k) {
    SCOPED_TRACE("blank line before line " + std::to_string(k + 1));
    std::vector<std::string> r = rivit;
    r.insert(r.begin() + static_cast<long>(k), "");
    vertaa(liitetty(r), kansio);
  }
  // A file that ends inside a batch, one of no records, an empty one.
  std::vector<std::string> kesken = rivit;
  kesken.pop_back();
  vertaa(liitetty(kesken), kansio);
  vertaa("\n\n", kansio);
  vertaa("", kansio);
  // A short line and the next together as long as a record are two lines.
  for (const char* loppu : {"\n", "\r\n"}) {
    std::vector<std::string> r = rivit;
    r[1] = r[1].substr(0, 20);
    r[2] = r[2].substr(0, 69 - std::string_view(loppu).size() + 1);
    vertaa(liitetty(r, loppu), kansio);
    EXPECT_NE(lue_virtana(kansio, liitetty(r, loppu)).tulos.virhe.find("Rivi 2: tietue on 20 merkki"_l1),
              std::string::npos);
  }
  // A line beginning with a NUL byte is no blank line, not even at the end.
  for (const std::string& roska : {std::string(1, '\0'), std::string(90, '\0')}) {
    vertaa(liitetty(rivit) + roska + "\n", kansio);
    EXPECT_FALSE(lue_virtana(kansio, liitetty(rivit) + roska + "\n").tulos.ok);
  }
}

TEST(KtlWhole, ALineOfAMebibyteIsTheReadersOwnFault) {
  TempFolder kansio;
  const std::vector<std::string> rivit = erat();
  for (std::size_t pituus : {std::size_t{(1 << 20) - 1}, std::size_t{1 << 20}}) {
    SCOPED_TRACE(pituus);
    std::vector<std::string> r = rivit;
    r[5] = std::string(pituus, '3');
    vertaa(liitetty(r), kansio);
    // As the last line, without a line end.
    vertaa(liitetty(rivit) + std::string(pituus, '3'), kansio);
  }
  // Both told apart as the reader tells them.
  std::vector<std::string> r = rivit;
  r[5] = std::string(1 << 20, '3');
  EXPECT_NE(cKtlTiedosto(liitetty(r)).tulos().virhe.find("Rivi 6: rivi on yli 1 MiB"),
            std::string::npos);
}

TEST(KtlWhole, OnlyARegularFileIsReadInParts) {
  TempFolder kansio;
  EXPECT_FALSE(esilue_pankkitiedosto(kansio.path("puuttuu.ktl")).ktl);
  EXPECT_FALSE(lue_osissa(kansio.dir()));
  EXPECT_FALSE(lue_osissa("/dev/null"));
}

}  // namespace
