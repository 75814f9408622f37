// Register files that once made the register-file fuzz target fail: each is
// loaded, changed without changing its members, saved and loaded again, and
// the round trip must keep the full name, the capacity and every member.
#include <string>
#include <vector>

#include "register/club.h"
#include "register/fixture.h"

namespace {

struct Case {
  const char* what;
  std::string file;
  std::string full_name;
  int members;
};

// NUL bytes and bytes above 0x7F inside the capacity line and the member
// lines; the capacity 1 makes the table grow while loading.
const Case kCases[] = {
    {"nul and high bytes, capacity 1",
     std::string("Vornan Kvebho ry\n1\0\xc9|ke,\x8au ay\n||rio\n9"
                 "\x93\x93\x93\x93\x93\x93\x93\x93\x93\x0f"
                 "999\0\0",
                 52),
     "Vornan Kvebho ry", 2},
};

class RegisterFileRegression : public ScratchDir {};

TEST_F(RegisterFileRegression, LoadSaveLoadKeepsEverything) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Write("in.dat", c.file);
    cVorna table;
    ASSERT_EQ(table.tiedosto().lue_tiedostosta(Path("in.dat")), "");
    ASSERT_EQ(table.jasenet().anna_lkm(), c.members);
    EXPECT_EQ(table.anna_koko_nimi(), c.full_name);
    EXPECT_GE(table.jasenet().anna_max_lkm(), table.jasenet().anna_lkm());
    std::vector<std::string> lines;
    for (int i = 0; i < table.jasenet().anna_lkm(); ++i)
      lines.push_back(table.jasenet().anna(i).jonoksi());

    // Taking the last member out and putting it back marks the table
    // changed, so that the save writes.
    cJasen last = table.jasenet().anna(table.jasenet().anna_lkm() - 1);
    table.jasenet().poista(table.jasenet().anna_lkm() - 1);
    ASSERT_EQ(table.jasenet().lisaa(last), "");
    ASSERT_EQ(table.tiedosto().talleta(Path("out.dat")), "");

    cVorna again;
    ASSERT_EQ(again.tiedosto().lue_tiedostosta(Path("out.dat")), "");
    EXPECT_EQ(again.anna_koko_nimi(), c.full_name);
    EXPECT_EQ(again.jasenet().anna_max_lkm(), table.jasenet().anna_max_lkm());
    ASSERT_EQ(again.jasenet().anna_lkm(), c.members);
    for (int i = 0; i < again.jasenet().anna_lkm(); ++i)
      EXPECT_EQ(again.jasenet().anna(i).jonoksi(), lines[i]) << i;
  }
}

}  // namespace
