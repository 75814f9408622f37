#include "storage/file_contents.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "tests/common/temp_folder.h"

namespace {

TEST(TiedostonSisalto, RegularFilesPipesAndFailures) {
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
  EXPECT_FALSE(cTiedostonSisalto(kansio.path("puuttuu")).ok());
  EXPECT_FALSE(cTiedostonSisalto(kansio.dir()).ok());

  // A pipe cannot be mapped: it is read to its end.
  ASSERT_EQ(::mkfifo(kansio.path("putki").c_str(), 0600), 0);
  std::thread kirjoittaja([&] { TempFolder::write_file(kansio.path("putki"), "putkesta\n"); });
  const cTiedostonSisalto p(kansio.path("putki"));
  kirjoittaja.join();
  EXPECT_TRUE(p.ok());
  EXPECT_EQ(p.teksti(), "putkesta\n");
}

}  // namespace
