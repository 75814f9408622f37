// The member table's storage, growth, in-memory operations, the changed
// flag, and that the club's saves write unsaved changes only, only when asked.
#include <sys/resource.h>

#include <climits>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "register/club.h"
#include "tests/register/fixture.h"
#include "util/latin1.h"

namespace {

// Capacity after each of the first 14 additions to a table of capacity 0.
TEST(MemberTable, GrowsTwoThreeFourSixNineThirteenFromEmpty) {
  cJasenet t(0);
  EXPECT_EQ(t.anna_max_lkm(), 0);
  std::vector<int> caps;
  for (int i = 1; i <= 14; ++i) {
    ASSERT_EQ(t.lisaa(Member(Line(i, "Aho"))), "");
    if (caps.empty() || caps.back() != t.anna_max_lkm()) caps.push_back(t.anna_max_lkm());
  }
  EXPECT_EQ(caps, (std::vector<int>{2, 3, 4, 6, 9, 13, 19}));
  EXPECT_EQ(t.anna_lkm(), 14);
  // Members keep their order and their own copies.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(t.anna(i).kentan_jono(0), std::to_string(i + 1));
}

// Many record lines added at once, on one thread or several: the same
// members in the same order, the same capacity and largest id as adding
// them one by one, onto an empty table, a full one and one of a hinted
// capacity; the lines are cut in place from their NUL-less ends.
TEST(MemberTable, LinesAddedAtOnceAreAddedAsOneByOne) {
  struct Start {
    const char* what;
    int max;
    bool hint;
    int before;  // members added one by one first
  };
  const Start starts[] = {{"empty", 0, false, 0}, {"full", 3, false, 3}, {"hinted", 1 << 20, true, 2}};
  for (const Start& start : starts) {
    for (int threads : {1, 4, 0}) {
      SCOPED_TRACE(std::string(start.what) + " " + std::to_string(threads));
      cJasenet one_by_one, at_once;
      for (cJasenet* t : {&one_by_one, &at_once}) {
        ASSERT_EQ(start.hint ? t->luo_vihjeena(start.max) : t->luo(start.max), "");
        for (int i = 1; i <= start.before; ++i) ASSERT_EQ(t->lisaa(Member(Line(i, "Aho"))), "");
      }
      // Ids out of order, the largest in the middle.
      std::string text;
      std::vector<std::size_t> ends;
      for (int i = 0; i < 40; ++i) {
        const int id = i == 17 ? 900 : 100 + (i * 7) % 40;
        const std::string line = Line(id, "Berg " + std::string(1, static_cast<char>('a' + i % 26)));
        ASSERT_EQ(one_by_one.lisaa(Member(line)), "");
        text += line + "\n";  // the end each line has in a journal
        ends.push_back(text.size() - 1);
      }
      std::vector<std::pair<char*, char*>> lines;
      for (std::size_t i = 0, from = 0; i < ends.size(); from = ends[i++] + 1)
        lines.emplace_back(text.data() + from, text.data() + ends[i]);
      int largest = 0;
      ASSERT_EQ(at_once.lisaa_riveilta(lines, largest, threads), "");
      EXPECT_EQ(largest, 900);
      EXPECT_EQ(at_once.anna_max_lkm(), one_by_one.anna_max_lkm());
      EXPECT_EQ(at_once.onko_muutettu(), 1);
      ASSERT_EQ(at_once.anna_lkm(), one_by_one.anna_lkm());
      for (int i = 0; i < one_by_one.anna_lkm(); ++i)
        EXPECT_EQ(at_once.anna(i).jonoksi(), one_by_one.anna(i).jonoksi()) << i;
    }
  }
  cJasenet t(2);
  int largest = 0;
  EXPECT_EQ(t.lisaa_riveilta({}, largest), "");
  EXPECT_EQ(largest, INT_MIN);
  EXPECT_EQ(t.onko_muutettu(), 0);
}

TEST(MemberTable, CapacityOneGrowsToTwoAtSecondAddition) {
  cJasenet t(1);
  ASSERT_EQ(t.lisaa(Member(Line(1, "Aho"))), "");
  EXPECT_EQ(t.anna_max_lkm(), 1);
  ASSERT_EQ(t.lisaa(Member(Line(2, "Aho"))), "");
  EXPECT_EQ(t.anna_max_lkm(), 2);
}

TEST(MemberTable, ZeroOrNegativeCapacityHasNoSlotsAndStillAccepts) {
  for (int max : {0, -1, -5, INT_MIN}) {
    cJasenet t(7);
    EXPECT_EQ(t.luo(max), "") << max;
    EXPECT_EQ(t.anna_max_lkm(), 0) << max;
    EXPECT_EQ(t.lisaa(Member(Line(1, "Aho"))), "") << max;
    EXPECT_EQ(t.anna_lkm(), 1) << max;
  }
}

TEST(MemberTable, UnallocatableSlotArrayIsReportedNotFatal) {
  cJasenet t(0);
  ASSERT_EQ(t.lisaa(Member(Line(1, "Aho"))), "");
  for (int max : {INT_MAX, cJasenet::kSuurinKapasiteetti + 1}) {
    EXPECT_EQ(t.luo(max), "Taulukolle ei saada varattua tilaa muistista!"_l1) << max;
    EXPECT_EQ(t.anna_max_lkm(), 0);
    EXPECT_EQ(t.anna_lkm(), 0);
  }
  // A table at the largest capacity cannot grow; it stays as it was.
  ASSERT_EQ(t.luo(cJasenet::kSuurinKapasiteetti), "");
  EXPECT_EQ(t.kasvata(), "Liikaa alkioita, ei voi lisätä!"_l1);
  EXPECT_EQ(t.anna_max_lkm(), cJasenet::kSuurinKapasiteetti);
}

// Under a memory limit the table runs out of memory while adding;
// it reports one of its messages and keeps every member added so far.
TEST(MemberTableDeathTest, RunningOutOfMemoryIsAMessage) {
  if (kAddressSanitizer) GTEST_SKIP() << "memory limit";
  auto run = [] {
    cJasenet t(0);
    cJasen j = Member("1|Aho|||||||||||" + std::string(200, 'x') + "|");
    LimitMemory(48L << 20);
    std::string r;
    int added = 0;
    while ((r = t.lisaa(j)).empty()) ++added;
    bool known = r == "Ei saada tilaa uudelle alkiolle muistista!"_l1 ||
                 r == "Liikaa alkioita, ei voi lisätä!"_l1;
    std::_Exit(known && t.anna_lkm() == added && added > 1000 ? 0 : 1);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// Builds a table of the given lines whose changed flag is 0 again, as after
// a load or a save.
class LoadedTable : public ScratchDir {
 protected:
  void Fill(cJasenet& t, const std::vector<std::string>& lines) {
    ASSERT_EQ(t.luo(0), "");
    for (const std::string& l : lines) ASSERT_EQ(t.lisaa(Member(l)), "");
    t.aseta_muutettu(false);
    ASSERT_EQ(t.onko_muutettu(), 0);
  }
};

TEST_F(LoadedTable, KorvaaRules) {
  cJasenet t;
  Fill(t, {Line(1, "Aho"), Line(2, "Virtanen")});
  struct Case {
    int i;
    std::string line;
    std::string result;
    int changed;
  } cases[] = {
      {-1, Line(1, "Aho"), "Laiton indeksi!", 0},
      {2, Line(2, "Virtanen"), "Laiton indeksi!", 0},
      {0, Line(2, "Aho"), "Alkiota ei ole rekisteröity!"_l1, 0},
      {0, Line(1, "Aho"), "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t.korvaa(c.i, Member(c.line)), c.result) << c.i << " " << c.line;
    EXPECT_EQ(t.onko_muutettu(), c.changed) << c.i << " " << c.line;
  }
  EXPECT_EQ(t.korvaa(1, Member(Line(2, "Väisänen"_l1))), "");
  EXPECT_EQ(t.onko_muutettu(), 1);
  EXPECT_EQ(t.anna(1).kentan_jono(1), "Väisänen"_l1);
  EXPECT_EQ(t.anna(0).kentan_jono(1), "Aho");
}

TEST_F(LoadedTable, PoistaShiftsDownAndKeepsCapacity) {
  cJasenet t;
  Fill(t, {Line(1, "Aho"), Line(2, "Bäck"_l1), Line(3, "Virtanen")});
  const int cap = t.anna_max_lkm();
  for (int bad : {-1, 3}) {
    t.poista(bad);
    EXPECT_EQ(t.anna_lkm(), 3);
    EXPECT_EQ(t.onko_muutettu(), 0);
  }
  const cJasen& third = t.anna(2);
  t.poista(0);
  EXPECT_EQ(t.anna_lkm(), 2);
  EXPECT_EQ(t.onko_muutettu(), 1);
  EXPECT_EQ(t.anna_max_lkm(), cap);
  EXPECT_EQ(t.anna(0).kentan_jono(0), "2");
  EXPECT_EQ(t.anna(1).kentan_jono(0), "3");
  // The member itself did not move: the earlier reference still reads it.
  EXPECT_EQ(&third, &t.anna(1));
}

TEST(MemberTable, AnnaGivesThePlaceholderForInvalidIndexes) {
  cJasenet t;
  ASSERT_EQ(t.lisaa(Member(Line(5, "Aho"))), "");
  const cJasen tyhja;
  for (int i : {-1, 1, INT_MAX}) {
    EXPECT_TRUE(t.laiton_indeksi(i));
    EXPECT_TRUE(t.anna(i) == tyhja) << i;
  }
  EXPECT_FALSE(t.laiton_indeksi(0));
  EXPECT_EQ(t.anna(0).kentan_jono(1), "Aho");
}

TEST(MemberTable, MontakoSamaaCountsOtherMembersExactly) {
  cJasenet t;
  for (const std::string& l :
       {Line(1, "Aho"), Line(2, "Virtanen"), Line(3, "Aho"), Line(4, "Aho Aho"), Line(5, "Aho")}) {
    ASSERT_EQ(t.lisaa(Member(l)), "");
  }
  int last = -7;
  // Member 2 (Virtanen) is the only one with its name.
  EXPECT_EQ(t.montako_samaa(t.anna(1), 1, last), 0);
  EXPECT_EQ(last, -7);
  // Member 1 (Aho): members 3 and 5 share the text; itself is not counted.
  EXPECT_EQ(t.montako_samaa(t.anna(0), 1, last), 2);
  EXPECT_EQ(last, 4);
  // A new member (no id) with that name counts all three.
  EXPECT_EQ(t.montako_samaa(Member("|Aho|"), 1, last), 3);
  EXPECT_EQ(last, 4);
}

TEST_F(ScratchDir, AlustaThenSaveWritesHeaderOnly) {
  cVorna v;
  ASSERT_EQ(v.tiedosto().alusta(Path("uusi.dat"), "Kerho ry", 5), "");
  EXPECT_EQ(v.jasenet().onko_muutettu(), 1);
  ASSERT_EQ(v.tiedosto().talleta(), "");
  EXPECT_EQ(Read("uusi.dat"), "Kerho ry\n5\n");
  EXPECT_EQ(v.jasenet().onko_muutettu(), 0);
}

// A save writes unsaved changes only, and nothing is written unless a save
// is asked for: ending the club object leaves the file alone.
TEST_F(ScratchDir, SavesWriteUnsavedChangesOnlyAndOnlyWhenAsked) {
  Write("r.dat", "Kerho\n3\n" + Line(1, "Aho") + "\n");
  const ino_t before = Inode("r.dat");
  {
    cVorna v;
    ASSERT_EQ(v.tiedosto().lue_tiedostosta(Path("r.dat")), "");
    EXPECT_EQ(v.jasenet().onko_muutettu(), 0);
    // Unchanged: not rewritten (same file object).
    ASSERT_EQ(v.tiedosto().talleta(), "");
  }
  EXPECT_EQ(Inode("r.dat"), before);
  {
    cVorna v;
    ASSERT_EQ(v.tiedosto().lue_tiedostosta(Path("r.dat")), "");
    ASSERT_EQ(v.jasenet().lisaa(Member(Line(2, "Bäck"_l1))), "");
  }
  EXPECT_EQ(Inode("r.dat"), before);
  EXPECT_EQ(Read("r.dat"), "Kerho\n3\n" + Line(1, "Aho") + "\n");
  {
    cVorna v;
    ASSERT_EQ(v.tiedosto().lue_tiedostosta(Path("r.dat")), "");
    ASSERT_EQ(v.jasenet().lisaa(Member(Line(2, "Bäck"_l1))), "");
    ASSERT_EQ(v.tiedosto().talleta(), "");
  }
  EXPECT_EQ(Read("r.dat"), "Kerho\n3\n" + Line(1, "Aho") + "\n" + Line(2, "Bäck"_l1) + "\n");
  {
    cVorna v;
    ASSERT_EQ(v.tiedosto().lue_tiedostosta(Path("r.dat")), "");
    v.jasenet().poista(0);
    ASSERT_EQ(v.tiedosto().talleta(), "");
  }
  EXPECT_EQ(Read("r.dat"), "Kerho\n3\n" + Line(2, "Bäck"_l1) + "\n");
}

}  // namespace
