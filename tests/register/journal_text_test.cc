// The journal's texts for the user: the question at the start and the
// records dropped.
#include "register/journal_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "util/latin1.h"

namespace {

// Checks the Finnish sentences built from journal counts, including singular and plural forms and
// the parts left out when a count is zero. The question shows a local time, so the fixture sets
// the process's time zone to UTC before each of its tests and puts the old one back afterwards.
// The text on dropped records has no time in it and needs no fixture.
class JournalTextTest : public ::testing::Test {
 protected:
  JournalTextTest() {
    const char* tz = std::getenv("TZ");
    if (tz) saved_tz_ = tz;
    // Tells a TZ that was unset from one set to an empty text, so the destructor can restore
    // either.
    had_tz_ = tz != nullptr;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  ~JournalTextTest() override {
    if (had_tz_) {
      ::setenv("TZ", saved_tz_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  std::string saved_tz_;
  bool had_tz_ = false;
};

TEST_F(JournalTextTest, QuestionCountsTheChangesByKind) {
  struct Case {
    int added, changed, deleted, fees;
    std::int64_t time;
    const char* text;
  };
  // 1767229500 is 1.1.2026 at 01:05 UTC, shown with no leading zero in the hour but two digits in
  // the minutes. The total is the sum of the kinds, as in 5 + 1 + 1 = 7, and with no changes there
  // is no question.
  const Case cases[] = {
      {5, 1, 1, 0, 1798207320,
       "Edellinen ajo päättyi kesken 25.12.2026 klo 14.02. Tallentamattomia muutoksia 7 "
       "(5 lisäystä, 1 korjaus, 1 poisto). Palautetaanko ne?"_l1},
      {1, 0, 0, 0, 1767229500,
       "Edellinen ajo päättyi kesken 1.1.2026 klo 1.05. Tallentamaton muutos 1 (1 lisäys). "
       "Palautetaanko se?"_l1},
      {0, 2, 3, 1, 1798207320,
       "Edellinen ajo päättyi kesken 25.12.2026 klo 14.02. Tallentamattomia muutoksia 6 "
       "(2 korjausta, 3 poistoa, 1 maksumuutos). Palautetaanko ne?"_l1},
      {0, 0, 0, 0, 1798207320, ""},
  };
  for (const Case& c : cases) {
    journal::Summary s;
    s.added = c.added;
    s.changed = c.changed;
    s.deleted = c.deleted;
    s.fees = c.fees;
    s.last_time = c.time;
    EXPECT_EQ(journal::question_text(s), c.text);
  }
}

TEST(JournalText, DropsAreListedByReason) {
  EXPECT_EQ(journal::drops_text({}), "");
  journal::Drops one;
  one.torn_tail = 1;
  EXPECT_EQ(journal::drops_text(one), "Hylättiin 1 merkintä (1 katkennut loppu)."_l1);
  journal::Drops some;
  some.bad_checksum = 2;
  some.other_register = 3;
  EXPECT_EQ(journal::drops_text(some),
            "Hylättiin 5 merkintää (2 väärää tarkistussummaa, 3 toisen rekisterin merkintää)."_l1);
}

}  // namespace
