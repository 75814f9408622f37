/*
 * Writes files by way of a temporary and a final commit, and keeps a backup, inside a real
 * temporary folder. Each test lays down its starting files, runs a Replacement or keep_backup,
 * then reads contents back and often counts the folder's entries, so that a leftover temporary
 * shows as well as wrong text. A Replacement must leave its target as it was until commit
 * succeeds. The simulated write limit is state outside the Replacement objects, so the fixture
 * clears it after each test.
 */
#include "util/safe_file.h"

#include "tests/common/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class SafeFileTest : public ::testing::Test {
 protected:
  // The value -1 lifts the limit. Without this, a test that ended early on a failed assertion
  // would hand its limit on to the next one.
  void TearDown() override { safe_file::testing::fail_writes_after(-1); }
  std::string path(const std::string& name) const { return folder_.path(name); }
  static std::string read(const std::string& p) { return TempFolder::read_file(p); }
  static void write(const std::string& p, const std::string& text) {
    // A failed ASSERT returns from this helper only. The calling test is marked failed but goes
    // on.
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
  // A new file gets 0600, so 0640 here can only come from the file that was replaced.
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
  // The limits fail at the first byte, after a few bytes, and a third of the way through the 3 MiB
  // written below.
  for (long limit : {0L, 5L, 1L << 20}) {
    safe_file::testing::fail_writes_after(limit);
    {
      safe_file::Replacement r(path("r.dat"));
      // The result of write is passed over on purpose: commit has to report the failure even when
      // a caller did not look at it earlier.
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
    // The scope ends without a commit, so the destructor has to drop the temporary.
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
  // After the backup both names can stand for one file. The commit must therefore put a new file
  // under r.dat; writing into the old one would change the backup too.
  EXPECT_EQ(read(path("r.bak")), "v1");
  // Backing up twice in a row (both names already the same file) is fine.
  ASSERT_EQ(safe_file::keep_backup(path("r.dat"), path("r.bak")), 0);
  ASSERT_EQ(safe_file::keep_backup(path("r.dat"), path("r.bak")), 0);
  EXPECT_EQ(entries().size(), 2u);
}

TEST_F(SafeFileTest, TemporariesOfKilledSavesAreRemovedByTheNextSave) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit keeps the child from running the exit handlers and flushing the buffers it copied from
  // the test process.
  if (child == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);  // a process that no longer runs
  const std::string dead = std::to_string(child);
  write(path("r.dat"), "v1");
  // Temporaries are named after the target, then ".tmp", a process id, a dot and a number. The id
  // tells whether the save that made them can still be running.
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

TEST_F(SafeFileTest, TakenTemporaryNamesAreSkippedAndNeverTakenOver) {
  // Names of this very process are never stale: another part of it may be
  // using them.
  const std::string mine = path("r.bak.tmp" + std::to_string(::getpid()) + ".");
  write(path("r.dat"), "v1");
  write(path("r.bak"), "v0");
  write(mine + "0", "in use");
  ASSERT_EQ(safe_file::keep_backup(path("r.dat"), path("r.bak")), 0);
  EXPECT_EQ(read(path("r.bak")), "v1");
  EXPECT_EQ(read(mine + "0"), "in use");
  safe_file::Replacement r(path("r.dat"));
  ASSERT_TRUE(r.write("v2"));
  ASSERT_TRUE(r.commit());
  // With number 0 taken above, these fill 0 to 99, and keep_backup has to give up instead of
  // taking one over.
  for (int n = 1; n < 100; ++n) write(mine + std::to_string(n), "in use");
  EXPECT_NE(safe_file::keep_backup(path("r.dat"), path("r.bak")), 0) << "no free name";
  EXPECT_EQ(read(path("r.bak")), "v1");
  EXPECT_EQ(read(mine + "99"), "in use");
  // The 100 temporaries, r.dat and r.bak.
  EXPECT_EQ(entries().size(), 102u);
}

TEST_F(SafeFileTest, BackupFailures) {
  EXPECT_NE(safe_file::keep_backup(path("missing.dat"), path("missing.bak")), 0);
  write(path("r.bak"), "only copy");
  // Backing a file up onto itself must be refused before anything is removed, or the only copy
  // would be lost.
  EXPECT_NE(safe_file::keep_backup(path("r.bak"), path("r.bak")), 0);
  EXPECT_EQ(read(path("r.bak")), "only copy");
}

}  // namespace
