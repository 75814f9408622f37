// The EPC QR text line by line, and the fields it refuses.
#include "model/epc_qr.h"

#include <gtest/gtest.h>

#include <string>

#include "util/latin1.h"

namespace {

struct TekstiCase {
  cTilisiirronTiedot tiedot;
  const char* teksti;
};

const TekstiCase TEKSTIT[] = {
    // The worked example: an RF reference in the structured line.
    {{"NDEAFIHH", "Esimerkkiyhdistys ry", "FI2112345600000785", 3000, "RF111232"},
     "BCD\n002\n1\nSCT\nNDEAFIHH\nEsimerkkiyhdistys ry\nFI2112345600000785\nEUR30.00\n\nRF111232"},
    // Printed forms are given in machine form; cents; Finnish letters in UTF-8.
    {{"ndeafihh", "Kettulan kerho ry"_l1, "FI79 4405 2020 0360 82", 488315,
      "RF09 8685 1625 9619 897"},
     "BCD\n002\n1\nSCT\nNDEAFIHH\nKettulan kerho ry\nFI7944052020036082\nEUR4883.15\n\n"
     "RF09868516259619897"},
    {{"OKOYFIHH", "Vähäjärven Äijät ry"_l1, "FI2112345600000785", 5, "RF111232"},
     "BCD\n002\n1\nSCT\nOKOYFIHH\nV\xC3\xA4h\xC3\xA4j\xC3\xA4rven \xC3\x84ij\xC3\xA4t ry\n"
     "FI2112345600000785\nEUR0.05\n\nRF111232"},
    // A national reference goes into the unstructured line.
    {{"NDEAFIHH", "Kerho", "FI2112345600000785", 2500, "12 34561"},
     "BCD\n002\n1\nSCT\nNDEAFIHH\nKerho\nFI2112345600000785\nEUR25.00\n\n\n1234561"},
    // No BIC, no sum, no reference: the trailing empty lines are left out.
    {{"", "Kerho", "FI2112345600000785", 0, ""}, "BCD\n002\n1\nSCT\n\nKerho\nFI2112345600000785"},
    // The largest sum.
    {{"NDEAFIHH", "Kerho", "FI2112345600000785", 99999999999, "RF111232"},
     "BCD\n002\n1\nSCT\nNDEAFIHH\nKerho\nFI2112345600000785\nEUR999999999.99\n\nRF111232"},
};

TEST(EpcQrTest, LinesFollowTheFieldOrder) {
  for (const TekstiCase& c : TEKSTIT) {
    std::string sisalto;
    EXPECT_EQ(epc_qr_teksti(c.tiedot, sisalto), nullptr) << c.teksti;
    EXPECT_EQ(sisalto, c.teksti);
  }
}

TEST(EpcQrTest, RefusesFieldsThatDoNotFit) {
  const std::string nimi70(70, 'a');
  const cTilisiirronTiedot hyva{"NDEAFIHH", "Kerho", "FI2112345600000785", 100, "RF111232"};
  std::string sisalto;
  cTilisiirronTiedot t = hyva;
  t.saaja = nimi70;
  EXPECT_EQ(epc_qr_teksti(t, sisalto), nullptr) << "70 characters fit";

  const auto muutettu = [&](auto muuta) {
    cTilisiirronTiedot m = hyva;
    muuta(m);
    return m;
  };
  const cTilisiirronTiedot vaarat[] = {
      muutettu([](cTilisiirronTiedot& m) { m.bic = "NDEAFI"; }),
      muutettu([](cTilisiirronTiedot& m) { m.bic = "NDEA-IHH"; }),
      muutettu([](cTilisiirronTiedot& m) { m.saaja = ""; }),
      muutettu([&](cTilisiirronTiedot& m) { m.saaja = nimi70 + "b"; }),
      muutettu([](cTilisiirronTiedot& m) { m.saaja = "Kerho\nry"; }),
      muutettu([](cTilisiirronTiedot& m) { m.iban = ""; }),
      muutettu([](cTilisiirronTiedot& m) { m.iban = std::string(35, '1'); }),
      muutettu([](cTilisiirronTiedot& m) { m.sentit = -1; }),
      muutettu([](cTilisiirronTiedot& m) { m.sentit = 100000000000; }),
      muutettu([](cTilisiirronTiedot& m) { m.viite = "RF" + std::string(34, '1'); }),
  };
  for (const cTilisiirronTiedot& v : vaarat) {
    sisalto = "vanha";
    EXPECT_NE(epc_qr_teksti(v, sisalto), nullptr) << v.bic << "|" << v.saaja << "|" << v.iban;
    EXPECT_EQ(sisalto, "");
  }
}

}  // namespace
