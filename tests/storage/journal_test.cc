#include "storage/journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/temp_folder.h"
#include "storage/file_errors.h"
#include "storage/journal_record.h"
#include "util/latin1.h"

namespace {

using journal::Kind;
using journal::Reader;
using journal::Record;
using journal::Writer;

const journal::Identity kRegister{1234, 1766671320123456789, 7};
const journal::Identity kOtherRegister{1234, 1766671320123456790, 7};

const std::string kLine1 = "1|Kettu Ari|131052-308T|Kettukuja 6|12345|KETTULA|\xe4\xf6|";
const std::string kLine2 = "2|Susi Sanna|010203-123K|||||";

// The change records a fixture writes, as the reader gives them back.
struct Expected {
  Kind kind;
  int id;
  std::string text;
};
const std::vector<Expected> kChanges = {
    {Kind::kAdded, 0, kLine1},
    {Kind::kAdded, 0, kLine2},
    {Kind::kChanged, 2, "2|Susi Sanna|010203-123K|Metsatie 1||||"},
    {Kind::kDeleted, 1, ""},
    {Kind::kFee, 0, "2 2026 50.00"},
};

// Writes the change records e to w; false on the first failure.
bool write_changes(Writer& w, const std::vector<Expected>& e) {
  for (const Expected& c : e) {
    int r = 0;
    switch (c.kind) {
      case Kind::kAdded: r = w.add_member(c.text); break;
      case Kind::kChanged: r = w.change_member(c.id, c.text); break;
      case Kind::kDeleted: r = w.delete_member(c.id); break;
      case Kind::kFee: r = w.fee(c.text); break;
      case Kind::kIdentity: r = -1; break;
    }
    if (r != 0) return false;
  }
  return true;
}

// Every change record of the journal name, in order.
std::vector<Expected> read_changes(const std::string& name, journal::Drops* drops = nullptr) {
  Reader reader(name);
  std::vector<Expected> out;
  Record r;
  while (reader.next(r)) out.push_back({r.kind, r.id, r.text});
  if (drops) *drops = reader.drops();
  return out;
}

bool operator==(const Expected& a, const Expected& b) {
  return a.kind == b.kind && a.id == b.id && a.text == b.text;
}
void PrintTo(const Expected& e, std::ostream* os) {
  *os << static_cast<int>(e.kind) << ' ' << e.id << " '" << e.text << "'";
}

// Checks that the journal name holds the fixture's changes followed by
// last, with no record dropped.
void expect_changes_then(const std::string& name, const Expected& last) {
  journal::Drops drops;
  std::vector<Expected> expected = kChanges;
  expected.push_back(last);
  EXPECT_EQ(read_changes(name, &drops), expected);
  EXPECT_EQ(drops.total(), 0);
}

off_t file_size(const std::string& name) {
  struct stat st;
  return ::stat(name.c_str(), &st) == 0 ? st.st_size : -1;
}

class JournalTest : public ::testing::Test {
 protected:
  // The journal of the fixture's changes; offsets_ holds the end of each
  // record, the identity record first.
  void write_fixture() {
    Writer w;
    ASSERT_EQ(w.create(name_, kRegister, {}), 0);
    offsets_.push_back(static_cast<std::size_t>(w.length()));
    for (const Expected& c : kChanges) {
      ASSERT_TRUE(write_changes(w, {c}));
      offsets_.push_back(static_cast<std::size_t>(w.length()));
    }
    bytes_ = TempFolder::read_file(name_);
    ASSERT_EQ(bytes_.size(), offsets_.back());
  }

  TempFolder folder_{"vorna-journal"};
  const std::string name_ = folder_.path("jasenet.dat.journal");
  std::vector<std::size_t> offsets_;
  std::string bytes_;
};

TEST_F(JournalTest, EveryKindComesBackAsWritten) {
  write_fixture();
  Reader reader(name_);
  ASSERT_EQ(reader.error(), 0);
  ASSERT_TRUE(reader.identity());
  EXPECT_EQ(*reader.identity(), kRegister);
  EXPECT_TRUE(reader.belongs_to(kRegister));
  EXPECT_FALSE(reader.belongs_to(kOtherRegister));

  const std::time_t now = std::time(nullptr);
  std::vector<Expected> got;
  Record r;
  while (reader.next(r)) {
    got.push_back({r.kind, r.id, r.text});
    EXPECT_LE(std::abs(r.time - now), 5);
  }
  EXPECT_EQ(got, kChanges);
  EXPECT_EQ(reader.drops().total(), 0);
  EXPECT_EQ(reader.good_length(), bytes_.size());

  const journal::Summary s = journal::summarize(name_);
  EXPECT_EQ(s.error, 0);
  EXPECT_EQ((std::vector<int>{s.added, s.changed, s.deleted, s.fees}), (std::vector<int>{2, 1, 1, 1}));
  EXPECT_LE(std::abs(s.last_time - now), 5);
  // One line per record: the file reads as text.
  EXPECT_EQ(std::count(bytes_.begin(), bytes_.end(), '\n'), static_cast<long>(offsets_.size()));
}

TEST_F(JournalTest, NewJournalHasTheRegistersBitsAndGroupAndNoExecuteBits) {
  Writer w;
  ASSERT_EQ(w.create(name_, kRegister, {0755 | S_ISUID, safe_file::kKeepOwner, getgid()}), 0);
  struct stat st;
  ASSERT_EQ(::stat(name_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(st.st_gid, getgid());
  // Never a second journal over the first.
  Writer second;
  EXPECT_EQ(second.create(name_, kRegister, {}), EEXIST);
  EXPECT_EQ(read_changes(name_).size(), 0u);
}

TEST_F(JournalTest, CutAnywhereGivesOnlyTheWholeRecordsBeforeTheCut) {
  write_fixture();
  for (std::size_t cut = 0; cut <= bytes_.size(); ++cut) {
    ASSERT_TRUE(TempFolder::write_file(name_, bytes_.substr(0, cut)));
    std::size_t whole = 0;  // records, identity included, that end by the cut
    while (whole < offsets_.size() && offsets_[whole] <= cut) ++whole;
    const bool at_boundary = cut == 0 || (whole > 0 && offsets_[whole - 1] == cut);

    Reader reader(name_);
    EXPECT_EQ(reader.identity().has_value(), whole >= 1) << cut;
    std::vector<Expected> got;
    Record r;
    while (reader.next(r)) got.push_back({r.kind, r.id, r.text});
    const std::size_t changes = whole > 0 ? whole - 1 : 0;
    EXPECT_EQ(got, std::vector<Expected>(kChanges.begin(), kChanges.begin() + changes)) << cut;
    EXPECT_EQ(reader.drops().torn_tail, at_boundary ? 0 : 1) << cut;
    EXPECT_EQ(reader.drops().total(), reader.drops().torn_tail) << cut;
    EXPECT_EQ(reader.good_length(), whole > 0 ? offsets_[whole - 1] : 0) << cut;
  }
}

TEST_F(JournalTest, DamagedRecordIsDroppedAndTheOthersStay) {
  write_fixture();
  for (unsigned char mask : {0x01, 0x20, 0xFF}) {
    for (std::size_t at = 0; at < bytes_.size(); ++at) {
      std::string damaged = bytes_;
      damaged[at] = static_cast<char>(damaged[at] ^ mask);
      ASSERT_TRUE(TempFolder::write_file(name_, damaged));
      std::size_t hit = 0;  // the record the byte belongs to
      while (offsets_[hit] <= at) ++hit;

      journal::Drops drops;
      const std::vector<Expected> got = read_changes(name_, &drops);
      EXPECT_EQ(drops.total(), 1) << at << " mask " << int{mask};
      if (hit == 0) {
        // Without its identity the journal can belong to no register.
        EXPECT_FALSE(Reader(name_).identity()) << at;
        EXPECT_EQ(got, kChanges) << at;
      } else {
        std::vector<Expected> expected = kChanges;
        expected.erase(expected.begin() + static_cast<long>(hit - 1));
        EXPECT_EQ(got, expected) << at << " mask " << int{mask};
      }
    }
  }
}

TEST_F(JournalTest, RecordsAfterAnotherRegistersIdentityAreDropped) {
  write_fixture();
  const std::string first = bytes_;
  ASSERT_EQ(::unlink(name_.c_str()), 0);
  Writer w;
  ASSERT_EQ(w.create(name_, kOtherRegister, {}), 0);
  ASSERT_TRUE(write_changes(w, {{Kind::kDeleted, 2, ""}, {Kind::kAdded, 0, kLine1}}));
  const std::string second = TempFolder::read_file(name_);

  // Another register's journal as a whole.
  EXPECT_FALSE(Reader(name_).belongs_to(kRegister));
  // Two journals end to end: the second's records are not this register's.
  ASSERT_TRUE(TempFolder::write_file(name_, first + second));
  journal::Drops drops;
  EXPECT_EQ(read_changes(name_, &drops), kChanges);
  EXPECT_EQ(drops.other_register, 2);
  EXPECT_EQ(drops.total(), 2);
  // A journal whose first record names no register: an identity record
  // later on gives it none, and what follows it is not taken.
  const std::string changes = first.substr(offsets_[0]);
  ASSERT_TRUE(TempFolder::write_file(name_, changes + first));
  EXPECT_FALSE(Reader(name_).identity());
  EXPECT_EQ(read_changes(name_, &drops), kChanges);
  EXPECT_EQ(drops.other_register, static_cast<int>(kChanges.size()));
  // The same register's identity again is no damage.
  ASSERT_TRUE(TempFolder::write_file(name_, first + first.substr(0, offsets_[0])));
  EXPECT_EQ(read_changes(name_, &drops), kChanges);
  EXPECT_EQ(drops.total(), 0);
}

TEST_F(JournalTest, HugeLengthsAndHugeFilesAreSkippedWithoutTheirMemory) {
  write_fixture();
  const std::string identity = bytes_.substr(0, offsets_[0]);
  const std::string rest = bytes_.substr(offsets_[0]);
  // A header claiming a gigabyte, then the records.
  ASSERT_TRUE(TempFolder::write_file(name_, identity + "0badf00d lisays 1 999999999 x\n" + rest));
  journal::Drops drops;
  EXPECT_EQ(read_changes(name_, &drops), kChanges);
  EXPECT_EQ(drops.too_large, 1);
  EXPECT_EQ(drops.total(), 1);

  // 256 MiB of nothing after the identity record, then one record: found,
  // with the memory of a few blocks.
  ASSERT_TRUE(TempFolder::write_file(name_, identity));
  const off_t hole = 256L << 20;
  {
    const int fd = ::open(name_.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string last = bytes_.substr(offsets_[0], offsets_[1] - offsets_[0]);
    ASSERT_EQ(::pwrite(fd, ("\n" + last).data(), last.size() + 1, static_cast<off_t>(identity.size()) + hole),
              static_cast<ssize_t>(last.size() + 1));
    ::close(fd);
  }
  rusage before{}, after{};
  ::getrusage(RUSAGE_SELF, &before);
  EXPECT_EQ(read_changes(name_, &drops), std::vector<Expected>(kChanges.begin(), kChanges.begin() + 1));
  EXPECT_EQ(drops.bad_frame, 1);
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024);  // KiB
}

// What a reader gives for the journal name, record by record or in
// batches: every record with its time, the drops, the good length.
struct ReadBack {
  std::vector<Expected> records;
  std::vector<std::int64_t> times;
  std::vector<int> drops;
  std::uint64_t good_length = 0;
  bool operator==(const ReadBack&) const = default;
};
void PrintTo(const ReadBack& r, std::ostream* os) {
  *os << r.records.size() << " records, drops";
  for (int d : r.drops) *os << ' ' << d;
  *os << ", good length " << r.good_length;
}
ReadBack read_back(const std::string& name, const journal::BatchOptions* batches) {
  Reader reader(name);
  ReadBack out;
  const auto take = [&](Kind kind, int id, std::string_view text, std::int64_t time) {
    out.records.push_back({kind, id, std::string(text)});
    out.times.push_back(time);
  };
  if (batches) {
    journal::Batch b;
    while (reader.next_batch(b, *batches)) {
      EXPECT_FALSE(b.entries.empty());
      for (const journal::Batch::Entry& e : b.entries) take(e.kind, e.id, b.text(e), e.time);
    }
  } else {
    Record r;
    while (reader.next(r)) take(r.kind, r.id, r.text, r.time);
  }
  const journal::Drops& d = reader.drops();
  out.drops = {d.torn_tail, d.bad_checksum, d.bad_kind, d.too_large, d.bad_frame, d.other_register};
  out.good_length = reader.good_length();
  return out;
}

// Runs each job on a thread of its own.
void on_threads(int n, const std::function<void(int)>& job) {
  std::vector<std::thread> threads;
  for (int t = 0; t < n; ++t) threads.emplace_back(job, t);
  for (std::thread& th : threads) th.join();
}

// Read in batches, in chunks as small as a line or a window as small as a
// byte, on threads or not, every journal gives exactly what the record by
// record reader gives: cut at every byte, a byte flipped at every place
// (so right at every chunk's and window's border), another register's
// records after its identity, a record whose text holds a line end.
TEST_F(JournalTest, BatchesGiveWhatTheRecordByRecordReaderGives) {
  Writer w;
  ASSERT_EQ(w.create(name_, kRegister, {}), 0);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(write_changes(w, kChanges));
  w.close();
  const std::string good = TempFolder::read_file(name_);
  const std::string identity = good.substr(0, good.find('\n') + 1);
  const std::string other = journal::record::encode(Kind::kIdentity, 1, journal::record::identity_payload(kOtherRegister));
  const std::string two_lines = journal::record::encode(Kind::kFee, 5, "1 2026\n50.00");
  const std::size_t middle = good.find('\n', good.size() / 2) + 1;

  std::vector<std::string> journals = {
      good,
      good.substr(0, middle) + other + good.substr(middle),
      good.substr(0, middle) + identity + good.substr(middle),
      good.substr(0, middle) + two_lines + good.substr(middle) + two_lines,
      good.substr(identity.size()) + good,
      identity + "0badf00d lisays 1 999999999 x\n" + good.substr(identity.size()),
  };
  for (std::size_t cut = 0; cut < good.size(); ++cut) journals.push_back(good.substr(0, cut));
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (unsigned char mask : {0x01, 0x20}) {
      std::string damaged = good;
      damaged[at] = static_cast<char>(damaged[at] ^ mask);
      journals.push_back(damaged);
    }
  }

  struct Way {
    const char* what;
    journal::BatchOptions options;
    std::size_t every;  // tried on every so many journals
  };
  const Way ways[] = {
      {"as it comes", {}, 1},
      {"a chunk a line", {nullptr, std::size_t{4} << 20, 1, 64}, 1},
      {"small windows", {nullptr, 150, 1, 3}, 1},
      {"one byte windows", {nullptr, 1, 1, 8}, 1},
      {"on threads", {on_threads, std::size_t{4} << 20, 1, 8}, 7},
      {"on threads, small windows", {on_threads, 300, 1, 4}, 13},
  };
  for (std::size_t i = 0; i < journals.size(); ++i) {
    ASSERT_TRUE(TempFolder::write_file(name_, journals[i]));
    const ReadBack expected = read_back(name_, nullptr);
    // The cases read something, a drop at least.
    ASSERT_TRUE(!expected.records.empty() || i >= 6) << i;
    for (const Way& way : ways) {
      if (i % way.every != 0) continue;
      EXPECT_EQ(read_back(name_, &way.options), expected) << way.what << ", journal " << i;
    }
  }
  // The whole journal in one piece, lines and all.
  ASSERT_TRUE(TempFolder::write_file(name_, good));
  const ReadBack whole = read_back(name_, &ways[1].options);
  EXPECT_EQ(whole.records.size(), 4 * kChanges.size());
  EXPECT_EQ(whole.good_length, good.size());
}

// The summary read in batches counts what the one record by record counts,
// and keeps the batches while they fit within the limit.
TEST_F(JournalTest, SummaryKeepsItsBatchesWithinTheLimit) {
  write_fixture();
  const journal::BatchOptions small{nullptr, 40, 1, 2};
  std::vector<journal::Batch> kept;
  const journal::Summary s = journal::summarize(name_, small, &kept, bytes_.size());
  EXPECT_EQ((std::vector<int>{s.added, s.changed, s.deleted, s.fees}), (std::vector<int>{2, 1, 1, 1}));
  EXPECT_EQ(s.good_length, bytes_.size());
  std::vector<Expected> got;
  for (const journal::Batch& b : kept)
    for (const journal::Batch::Entry& e : b.entries) got.push_back({e.kind, e.id, std::string(b.text(e))});
  EXPECT_GT(kept.size(), 1u);
  EXPECT_EQ(got, kChanges);

  const journal::Summary without = journal::summarize(name_, small, &kept, 60);
  EXPECT_TRUE(kept.empty());
  EXPECT_EQ(without.changes(), 5);
  EXPECT_EQ(without.last_time, s.last_time);
}

TEST_F(JournalTest, OnlyARegularFileIsReadWrittenOrRemoved) {
  ASSERT_TRUE(TempFolder::write_file(folder_.path("target"), "keep\n"));
  struct Case {
    const char* what;
    int (*make)(const std::string&, const std::string&);
    int read_error;
  };
  const Case cases[] = {
      {"symlink", [](const std::string& n, const std::string& t) { return ::symlink(t.c_str(), n.c_str()); }, ELOOP},
      {"dangling symlink", [](const std::string& n, const std::string& t) { return ::symlink((t + "x").c_str(), n.c_str()); }, ELOOP},
      {"fifo", [](const std::string& n, const std::string&) { return ::mkfifo(n.c_str(), 0600); }, EI_TAVALLINEN_TIEDOSTO},
      {"folder", [](const std::string& n, const std::string&) { return ::mkdir(n.c_str(), 0700); }, EI_TAVALLINEN_TIEDOSTO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.make(name_, folder_.path("target")), 0);
    EXPECT_EQ(Reader(name_).error(), c.read_error);
    EXPECT_EQ(journal::summarize(name_).error, c.read_error);
    Writer w;
    EXPECT_EQ(w.create(name_, kRegister, {}), EEXIST);
    EXPECT_EQ(w.resume(name_, kRegister), c.read_error);
    EXPECT_FALSE(w.is_open());
    EXPECT_EQ(journal::remove(name_), EI_TAVALLINEN_TIEDOSTO);
    struct stat st;
    EXPECT_EQ(::lstat(name_.c_str(), &st), 0);
    EXPECT_EQ(TempFolder::read_file(folder_.path("target")), "keep\n");
    EXPECT_EQ(file_size(folder_.path("targetx")), -1);
    std::filesystem::remove(name_);
  }
}

TEST_F(JournalTest, FailedWriteLeavesNoHalfRecordBehindTheNext) {
  write_fixture();
  const off_t before = file_size(name_);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child: the file may grow by 40 bytes more.
    ::signal(SIGXFSZ, SIG_IGN);
    Writer w;
    if (w.resume(name_, kRegister) != 0) ::_exit(10);
    rlimit limit{static_cast<rlim_t>(before + 40), static_cast<rlim_t>(before + 40)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(11);
    if (w.add_member(kLine1 + kLine1) != EFBIG) ::_exit(12);
    if (file_size(name_) != before) ::_exit(13);
    if (w.delete_member(9) != 0) ::_exit(14);  // a record that fits
    if (w.add_member(kLine1) != EFBIG) ::_exit(15);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  expect_changes_then(name_, {Kind::kDeleted, 9, ""});
}

TEST_F(JournalTest, RefusedAppendsChangeNothing) {
  Writer w;
  EXPECT_EQ(w.add_member(kLine1), EBADF);
  ASSERT_EQ(w.create(name_, kRegister, {}), 0);
  const off_t before = file_size(name_);
  EXPECT_EQ(w.add_member("1|a\n2|b"), EINVAL);
  EXPECT_EQ(w.delete_member(-1), EINVAL);
  EXPECT_EQ(w.change_member(-1, kLine1), EINVAL);
  EXPECT_EQ(w.fee(std::string(journal::kMaxPayload + 1, 'x')), EMSGSIZE);
  EXPECT_EQ(file_size(name_), before);
  EXPECT_EQ(w.fee(std::string(journal::kMaxPayload, 'x')), 0);
  const std::vector<Expected> got = read_changes(name_);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].text.size(), journal::kMaxPayload);
}

TEST_F(JournalTest, ResumeCutsTheTornTailAndGoesOn) {
  write_fixture();
  ASSERT_TRUE(TempFolder::write_file(name_, bytes_ + bytes_.substr(offsets_[0], 10)));
  Writer w;
  EXPECT_EQ(w.resume(name_, kOtherRegister), ESTALE);
  ASSERT_EQ(w.resume(name_, kRegister), 0);
  EXPECT_EQ(w.length(), bytes_.size());
  ASSERT_EQ(w.delete_member(2), 0);
  expect_changes_then(name_, {Kind::kDeleted, 2, ""});
}

TEST_F(JournalTest, ResumeAfterDamageWritesTheWholeRecordsAnewAndKeepsTheOld) {
  write_fixture();
  // A byte flipped in any change record, or another register's records
  // after the last whole one: the reader's way past them may depend on
  // what follows, so a record appended after them must not be lost.
  Writer other;
  const std::string foreign_name = folder_.path("other.journal");
  ASSERT_EQ(other.create(foreign_name, kOtherRegister, {}), 0);
  ASSERT_TRUE(write_changes(other, {{Kind::kDeleted, 2, ""}}));
  other.close();
  std::vector<std::string> inputs = {bytes_ + TempFolder::read_file(foreign_name)};
  for (std::size_t at = offsets_[0]; at < bytes_.size(); at += 3) {
    std::string damaged = bytes_;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x20);
    inputs.push_back(damaged);
  }
  for (const std::string& input : inputs) {
    ASSERT_TRUE(TempFolder::write_file(name_, input));
    ASSERT_EQ(::chmod(name_.c_str(), 0640), 0);
    const std::vector<Expected> before = read_changes(name_);
    Writer w;
    ASSERT_EQ(w.resume(name_, kRegister), 0);
    ASSERT_EQ(w.delete_member(9), 0);
    w.close();
    std::vector<Expected> expected = before;
    expected.push_back({Kind::kDeleted, 9, ""});
    journal::Drops drops;
    EXPECT_EQ(read_changes(name_, &drops), expected);
    EXPECT_EQ(drops.total(), 0);
    EXPECT_TRUE(Reader(name_).belongs_to(kRegister));
    struct stat st;
    ASSERT_EQ(::stat(name_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The damaged journal as it was, for the owner only.
    ASSERT_FALSE(w.kept_aside().empty());
    EXPECT_EQ(TempFolder::read_file(w.kept_aside()), input);
    ASSERT_EQ(::stat(w.kept_aside().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(file_size(name_ + ".uusi"), -1);
    ASSERT_EQ(::unlink(w.kept_aside().c_str()), 0);
  }
  // A torn tail alone is only cut off: nothing is kept aside.
  ASSERT_TRUE(TempFolder::write_file(name_, bytes_ + bytes_.substr(offsets_[0], 10)));
  Writer w;
  ASSERT_EQ(w.resume(name_, kRegister), 0);
  EXPECT_TRUE(w.kept_aside().empty());
}

TEST_F(JournalTest, KeptAsideUnderANewDatedNameOnlyTheOwnerReads) {
  // Every dated name of the next seconds is taken already.
  std::vector<std::string> taken;
  const std::time_t now = std::time(nullptr);
  for (std::time_t t = now; t < now + 3; ++t) {
    std::tm local{};
    ::localtime_r(&t, &local);
    char date[32];
    std::strftime(date, sizeof date, ".%Y%m%d-%H%M%S", &local);
    taken.push_back(name_ + date);
    ASSERT_TRUE(TempFolder::write_file(taken.back(), "other\n"));
  }
  Writer w;
  ASSERT_EQ(w.create(name_, kRegister, {0664, safe_file::kKeepOwner, safe_file::kKeepGroup}), 0);
  ASSERT_EQ(w.add_member(kLine1), 0);
  w.close();
  const std::string content = TempFolder::read_file(name_);

  std::string kept;
  ASSERT_EQ(journal::keep_aside(name_, kept), 0);
  EXPECT_EQ(file_size(name_), -1);
  EXPECT_EQ(kept.rfind(name_ + ".", 0), 0u) << kept;
  EXPECT_EQ(kept.substr(kept.size() - 2), "-2");
  EXPECT_EQ(TempFolder::read_file(kept), content);
  struct stat st;
  ASSERT_EQ(::stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  for (const std::string& t : taken) EXPECT_EQ(TempFolder::read_file(t), "other\n");

  EXPECT_EQ(journal::keep_aside(name_, kept), ENOENT);
}

TEST_F(JournalTest, RemovedJournalIsGone) {
  Writer w;
  ASSERT_EQ(w.create(name_, kRegister, {}), 0);
  EXPECT_EQ(journal::remove(name_), 0);
  EXPECT_EQ(file_size(name_), -1);
  EXPECT_EQ(journal::remove(name_), 0);
}

}  // namespace
