#include "storage/safe_file.h"

#include "tests/common/temp_folder.h"
#include "storage/file_errors.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class SafeFileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    safe_file::testing::fail_writes_after(-1);
    safe_file::testing::predictable_names(false);
  }
  std::string path(const std::string& name) const { return folder_.path(name); }
  static std::string read(const std::string& p) { return TempFolder::read_file(p); }
  static void write(const std::string& p, const std::string& text) {
    ASSERT_TRUE(TempFolder::write_file(p, text));
  }
  std::vector<std::string> entries() const { return folder_.entries(); }

  TempFolder folder_{"vorna-safe"};
};

TEST_F(SafeFileTest, CommitReplacesContentAndKeepsPermissions) {
  write(path("r.dat"), "old\n");
  ::chmod(path("r.dat").c_str(), 0640);
  {
    safe_file::Replacement r(path("r.dat"));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.write("new "));
    EXPECT_TRUE(r.write(std::string(3 << 20, 'x')));  // larger than the buffer
    EXPECT_TRUE(r.commit());
  }
  EXPECT_EQ(read(path("r.dat")), "new " + std::string(3 << 20, 'x'));
  struct stat st;
  ASSERT_EQ(::stat(path("r.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(entries().size(), 1u) << "no temporary file is left behind";
}

TEST_F(SafeFileTest, NewFileIsPrivate) {
  safe_file::Replacement r(path("new.dat"));
  ASSERT_TRUE(r.write("x"));
  ASSERT_TRUE(r.commit());
  struct stat st;
  ASSERT_EQ(::stat(path("new.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(SafeFileTest, FailedWriteLeavesOldFileAndNoTemporary) {
  write(path("r.dat"), "old content\n");
  for (long limit : {0L, 5L, 1L << 20}) {
    safe_file::testing::fail_writes_after(limit);
    {
      safe_file::Replacement r(path("r.dat"));
      r.write(std::string(3 << 20, 'y'));
      EXPECT_FALSE(r.commit()) << "limit " << limit;
    }
    safe_file::testing::fail_writes_after(-1);
    EXPECT_EQ(read(path("r.dat")), "old content\n");
    EXPECT_EQ(entries().size(), 1u);
  }
}

TEST_F(SafeFileTest, AbandonedReplacementChangesNothing) {
  write(path("r.dat"), "old");
  {
    safe_file::Replacement r(path("r.dat"));
    r.write("half");
  }
  EXPECT_EQ(read(path("r.dat")), "old");
  EXPECT_EQ(entries().size(), 1u);
}

TEST_F(SafeFileTest, MissingFolderIsNotOk) {
  safe_file::Replacement r(path("no/such/r.dat"));
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.write("x"));
  EXPECT_FALSE(r.commit());
}

TEST_F(SafeFileTest, BackupKeepsPreviousVersionWhileRegisterStays) {
  write(path("r.dat"), "v1");
  write(path("r.bak"), "v0");
  ASSERT_EQ(safe_file::keep_backup(path("r.dat"), path("r.bak")), 0);
  EXPECT_EQ(read(path("r.dat")), "v1") << "the register stays under its own name";
  EXPECT_EQ(read(path("r.bak")), "v1");
  safe_file::Replacement r(path("r.dat"));
  r.write("v2");
  ASSERT_TRUE(r.commit());
  EXPECT_EQ(read(path("r.dat")), "v2");
  EXPECT_EQ(read(path("r.bak")), "v1");
  // Backing up twice in a row (both names already the same file) is fine.
  ASSERT_EQ(safe_file::keep_backup(path("r.dat"), path("r.bak")), 0);
  ASSERT_EQ(safe_file::keep_backup(path("r.dat"), path("r.bak")), 0);
  EXPECT_EQ(entries().size(), 2u);
}

TEST_F(SafeFileTest, TemporariesOfKilledSavesAreRemovedByTheNextSave) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);  // a process that no longer runs
  const std::string dead = std::to_string(child);
  write(path("r.dat"), "v1");
  write(path("r.dat.tmp" + dead + ".0"), "half of a killed save");
  write(path("r.bak.tmp" + dead + ".3"), "half of a killed backup");
  write(path("r.dat.tmp1.0"), "a save still running");  // pid 1 runs
  write(path("r.dat.tmpnotes"), "not ours");
  ASSERT_EQ(safe_file::keep_backup(path("r.dat"), path("r.bak")), 0);
  safe_file::Replacement r(path("r.dat"));
  ASSERT_TRUE(r.write("v2"));
  ASSERT_TRUE(r.commit());
  std::vector<std::string> left = entries();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"r.bak", "r.dat", "r.dat.tmp1.0", "r.dat.tmpnotes"}));
}

// Temporary names cannot be guessed: files made beforehand under the names
// this process would have used in turn (pid and a counter) neither stop a
// backup nor ever get renamed.
TEST_F(SafeFileTest, GuessedTemporaryNamesAreNeverTakenOver) {
  const std::string guess = path("r.bak.tmp" + std::to_string(::getpid()) + ".");
  write(path("r.dat"), "v1");
  write(path("r.bak"), "v0");
  for (int n = 0; n < 100; ++n) write(guess + std::to_string(n), "someone else's");
  ASSERT_EQ(safe_file::keep_backup(path("r.dat"), path("r.bak")), 0);
  EXPECT_EQ(read(path("r.bak")), "v1");
  for (int n = 0; n < 100; ++n) EXPECT_EQ(read(guess + std::to_string(n)), "someone else's");
  EXPECT_EQ(entries().size(), 102u);
}

// When no free name is found, nothing is renamed or replaced.
TEST_F(SafeFileTest, BackupWithEveryNameTakenFailsAndTouchesNothing) {
  write(path("r.dat"), "v1");
  write(path("r.bak"), "v0");
  const std::string mine = path("r.bak.tmp" + std::to_string(::getpid()) + ".");
  for (int n = 0; n < 100; ++n) write(mine + std::to_string(n), "taken");
  safe_file::testing::predictable_names(true);
  const int result = safe_file::keep_backup(path("r.dat"), path("r.bak"));
  safe_file::testing::predictable_names(false);
  EXPECT_NE(result, 0);
  EXPECT_EQ(read(path("r.bak")), "v0");
  EXPECT_EQ(read(mine + "99"), "taken");
  EXPECT_EQ(entries().size(), 102u);
}

TEST_F(SafeFileTest, BackupFailures) {
  EXPECT_NE(safe_file::keep_backup(path("missing.dat"), path("missing.bak")), 0);
  write(path("r.bak"), "only copy");
  EXPECT_NE(safe_file::keep_backup(path("r.bak"), path("r.bak")), 0);
  EXPECT_EQ(read(path("r.bak")), "only copy");
}

}  // namespace

namespace {

// The protection given is the new file's, whatever stands at the name by the
// time of the commit (here a 0666 file put there meanwhile).
TEST_F(SafeFileTest, ProtectionGivenIsKeptWhateverStandsAtTheName) {
  write(path("r.dat"), "old");
  ::chmod(path("r.dat").c_str(), 0640);
  struct stat loaded;
  ASSERT_EQ(::stat(path("r.dat").c_str(), &loaded), 0);
  safe_file::Protection p = safe_file::protection_of(loaded);
  // Any group will do for root (as CI runs); another user keeps its own.
  p.group = ::geteuid() == 0 ? 4321 : ::getegid();
  {
    safe_file::Replacement r(path("r.dat"), p);
    ASSERT_TRUE(r.ok());
    ASSERT_TRUE(r.write("new"));
    ::unlink(path("r.dat").c_str());
    write(path("r.dat"), "put there meanwhile");
    ::chmod(path("r.dat").c_str(), 0666);
    ASSERT_TRUE(r.commit());
  }
  struct stat now;
  ASSERT_EQ(::stat(path("r.dat").c_str(), &now), 0);
  EXPECT_EQ(now.st_mode & 07777, 0640u);
  EXPECT_EQ(now.st_gid, p.group);
  EXPECT_EQ(read(path("r.dat")), "new");
}

// What cannot be replaced as a file is refused before anything is written:
// no temporary file appears and the thing at the name is left as it was.
TEST_F(SafeFileTest, FolderAndFifoAreRefusedBeforeAnythingIsWritten) {
  ASSERT_EQ(::mkdir(path("kansio.dat").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo(path("fifo.dat").c_str(), 0600), 0);
  for (const char* name : {"kansio.dat", "fifo.dat"}) {
    safe_file::Replacement r(path(name));
    EXPECT_FALSE(r.ok()) << name;
    EXPECT_NE(r.error(), 0) << name;
    EXPECT_FALSE(r.commit());
    EXPECT_EQ(entries().size(), 2u) << name;
  }
  EXPECT_EQ(safe_file::check_writable(path("kansio.dat")), EISDIR);
  EXPECT_EQ(safe_file::check_writable(path("fifo.dat")), EI_TAVALLINEN_TIEDOSTO);
  EXPECT_EQ(safe_file::check_writable(path("puuttuu.dat")), 0);
}

TEST_F(SafeFileTest, FolderCheckFindsWhatASaveWouldMeet) {
  EXPECT_EQ(safe_file::check_folder(path("r.dat")), 0);
  EXPECT_TRUE(entries().empty()) << "the trial file is removed";
  EXPECT_EQ(safe_file::check_folder(path("ei/r.dat")), ENOENT);
  // A folder that stands but takes no new files is not said to be missing.
  EXPECT_EQ(safe_file::check_folder("/proc/self/r.dat"), KANSIO_EI_OTA_TIEDOSTOJA);
  // A name that fits but leaves no room for the temporary name's suffix.
  const std::string pitka(NAME_MAX - 4, 'n');
  write(path(pitka), "");
  EXPECT_EQ(safe_file::check_folder(path(pitka)), ENAMETOOLONG);
}

TEST_F(SafeFileTest, SymbolicLinkResolvesToTheFileItPointsTo) {
  ASSERT_EQ(::mkdir(path("oikea").c_str(), 0700), 0);
  write(path("oikea/r.dat"), "x");
  ASSERT_EQ(::symlink("oikea/r.dat", path("linkki.dat").c_str()), 0);
  ASSERT_EQ(::symlink("linkki.dat", path("toinen.dat").c_str()), 0);
  char* full = ::realpath(path("oikea/r.dat").c_str(), nullptr);
  ASSERT_NE(full, nullptr);
  const std::string target = full;
  std::free(full);
  EXPECT_EQ(safe_file::resolve(path("linkki.dat")), target);
  EXPECT_EQ(safe_file::resolve(path("toinen.dat")), target);
  EXPECT_EQ(safe_file::resolve(path("oikea/r.dat")), path("oikea/r.dat"));
  EXPECT_EQ(safe_file::resolve(path("puuttuu.dat")), path("puuttuu.dat"));
}

}  // namespace

namespace {

// The backup a commit keeps changes only with a commit that worked: a
// write that fails leaves the older backup and the old file as they were,
// each its own file; a folder at the backup's name is named as the reason
// no backup was made.
TEST_F(SafeFileTest, BackupAtCommitChangesOnlyWithTheCommit) {
  struct stat st;
  // A commit that works.
  write(path("r.dat"), "old\n");
  write(path("r.bak"), "older\n");
  {
    safe_file::Replacement r(path("r.dat"));
    r.keep_backup_as(path("r.bak"));
    ASSERT_TRUE(r.write("new\n"));
    ASSERT_TRUE(r.commit());
    EXPECT_EQ(r.backup_error(), 0);
  }
  EXPECT_EQ(read(path("r.dat")), "new\n");
  EXPECT_EQ(read(path("r.bak")), "old\n");
  // A write that fails.
  {
    safe_file::testing::fail_writes_after(2);
    safe_file::Replacement r(path("r.dat"));
    r.keep_backup_as(path("r.bak"));
    r.write("newer\n");
    EXPECT_FALSE(r.commit());
    safe_file::testing::fail_writes_after(-1);
  }
  EXPECT_EQ(read(path("r.dat")), "new\n");
  EXPECT_EQ(read(path("r.bak")), "old\n");
  ASSERT_EQ(::stat(path("r.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 1u);
  // A folder at the backup's name: saved all the same, with the reason.
  ASSERT_EQ(::mkdir(path("d.bak").c_str(), 0700), 0);
  {
    safe_file::Replacement r(path("r.dat"));
    r.keep_backup_as(path("d.bak"));
    ASSERT_TRUE(r.write("newest\n"));
    ASSERT_TRUE(r.commit());
    EXPECT_EQ(r.backup_error(), EISDIR);
  }
  EXPECT_EQ(read(path("r.dat")), "newest\n");
  for (const std::string& e : entries()) EXPECT_EQ(e.find(".tmp"), std::string::npos) << e;
}

}  // namespace
