/*
 * Checks that a file's content is read whole into an object that reports either the text or an
 * error code. Each test builds its files in a temporary folder, constructs the reader from a path,
 * and then compares ok(), virhe() and teksti(). The later tests change things after construction,
 * by truncating the file or releasing pages, to pin down what the object must still hold.
 */
#include "storage/file_contents.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "storage/file_errors.h"
#include "tests/common/temp_folder.h"

namespace {

TEST(TiedostonSisalto, RegularFilesAndFailures) {
  TempFolder kansio("vorna-sisalto");
  const std::string suuri(3 << 16, 'x');
  ASSERT_TRUE(TempFolder::write_file(kansio.path("suuri"), suuri + "loppu"));
  ASSERT_TRUE(TempFolder::write_file(kansio.path("tyhja"), ""));

  const cTiedostonSisalto s(kansio.path("suuri"));
  EXPECT_TRUE(s.ok());
  EXPECT_EQ(s.teksti(), suuri + "loppu");
  const cTiedostonSisalto t(kansio.path("tyhja"));
  EXPECT_TRUE(t.ok());
  EXPECT_EQ(t.teksti(), "");
  EXPECT_EQ(cTiedostonSisalto(kansio.path("puuttuu")).virhe(), ENOENT);
  // A folder has an error code of its own, apart from the one the FIFO and the device give below.
  EXPECT_EQ(cTiedostonSisalto(kansio.dir()).virhe(), EISDIR);
}

TEST(TiedostonSisalto, WhatMayNeverEndIsNotRead) {
  // A FIFO with no writer would block, /dev/zero would fill the memory.
  TempFolder kansio("vorna-sisalto");
  ASSERT_EQ(::mkfifo(kansio.path("putki").c_str(), 0600), 0);
  for (const std::string& nimi : {kansio.path("putki"), std::string("/dev/zero")}) {
    const cTiedostonSisalto p(nimi);
    EXPECT_FALSE(p.ok()) << nimi;
    EXPECT_EQ(p.virhe(), EI_TAVALLINEN_TIEDOSTO) << nimi;
    EXPECT_EQ(p.teksti(), "") << nimi;
  }
}

TEST(TiedostonSisalto, AFileCutShortAfterwardsLeavesTheContentWhole) {
  // A mapped file would give SIGBUS for the pages past its new end.
  TempFolder kansio("vorna-sisalto");
  const std::string teksti(5 << 16, 'y');
  ASSERT_TRUE(TempFolder::write_file(kansio.path("kutistuva"), teksti));
  const cTiedostonSisalto s(kansio.path("kutistuva"));
  ASSERT_TRUE(s.ok());
  // Truncating by path shortens the same inode the object was read from, so content still tied to
  // the file would be lost here.
  ASSERT_EQ(::truncate(kansio.path("kutistuva").c_str(), 0), 0);
  EXPECT_EQ(s.teksti(), teksti);
}

TEST(TiedostonSisalto, GivenBackPagesLeaveTheRestReadable) {
  TempFolder kansio("vorna-sisalto");
  const std::size_t sivu = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::string teksti(4 * sivu + 10, 'a');
  // With 4096-byte pages, bytes 12288 to 16393 become 'b', so the kept part differs from the
  // released pages.
  teksti.replace(3 * sivu, sivu + 10, sivu + 10, 'b');
  ASSERT_TRUE(TempFolder::write_file(kansio.path("tiedosto"), teksti));
  cTiedostonSisalto s(kansio.path("tiedosto"));
  ASSERT_TRUE(s.ok());
  s.vapauta(0, 3 * sivu + 1);  // the fourth page is not wholly inside
  // Offsets must not shift after a partial release: the kept bytes are still found at 3 * sivu.
  EXPECT_EQ(s.teksti().substr(3 * sivu), teksti.substr(3 * sivu));
  s.vapauta();
  EXPECT_EQ(s.teksti(), "");
}

}  // namespace
