#pragma once
// A screen object over an in-memory console, in a fresh working directory
// of its own, for the tests of the menu commands.
//
// The working directory holds a small help file (vorna.hlp) and the
// register file t.dat; the register starts empty and changed. Keys are
// scripted on `con`; what the commands wrote is read back as Latin-1 with
// tuloste().
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "model/member.h"
#include "register/club.h"
#include "tests/common/temp_folder.h"
#include "tests/support/memory_console.h"
#include "ui/screen.h"
#include "util/latin1.h"
#include "util/text.h"

class KomentoTesti : public ::testing::Test {
 protected:
  KomentoTesti() {
    vanha_hakemisto = std::filesystem::current_path();
    std::filesystem::current_path(hakemisto);
    std::ofstream("vorna.hlp", std::ios::binary)
        << "[SISÄLLYS]\nSisällys\n[t_hetu_1] Henkilötunnus\nHetun ohje\n[t_nimi_1]\nNimen ohje\n"_l1;
    vorna.tiedosto().alusta((hakemisto / "t.dat").string(), "Testikerho", 0);
    naytto = std::make_unique<cNaytto>(vorna, "vorna");
    con->clear_output();
  }

  ~KomentoTesti() override {
    // Saved first, so that the screen object asks nothing on its way out.
    vorna.tiedosto().talleta();
    naytto.reset();
    std::filesystem::current_path(vanha_hakemisto);
  }

  // Adds a member read from a record line.
  void lisaa(std::string rivi) {
    cJasen m;
    m.aseta_rivista(rivi);
    ASSERT_EQ(vorna.jasenet().lisaa(m), "");
  }

  // The record line of member i without its id number.
  std::string rivi(int i) const {
    const std::string koko = vorna.jasenet().anna(i).jonoksi();
    return koko.substr(koko.find('|') + 1);
  }

  // Everything written to the console so far, converted back to Latin-1.
  std::string tuloste() const {
    std::string s = con_output();
    for (char& c : s) c = dos_latin1(c);
    return s;
  }

  // The rows of the screen as they stand now, converted back to Latin-1.
  std::vector<std::string> rivit() {
    std::vector<std::string> r;
    for (int y = 0; y < 50; ++y) {
      std::string s = con->screen_row(y);
      for (char& c : s) c = dos_latin1(c);
      r.push_back(s);
    }
    return r;
  }

  // Keys still queued, to check that a command stopped where it should.
  std::size_t jaljella() { return con->pending_input(); }

  platform::ScopedMemoryConsole con{80, 50};
  TempFolder kansio{"vorna-commands"};  // removed after everything below
  std::filesystem::path hakemisto{kansio.dir()};
  std::filesystem::path vanha_hakemisto;
  cVorna vorna;
  std::unique_ptr<cNaytto> naytto;

 private:
  std::string con_output() const {
    return const_cast<platform::ScopedMemoryConsole&>(con)->output();
  }
};

// Counts the occurrences of osa in s.
inline int montako(const std::string& s, const std::string& osa) {
  int n = 0;
  for (std::size_t p = s.find(osa); p != std::string::npos; p = s.find(osa, p + osa.size())) ++n;
  return n;
}
