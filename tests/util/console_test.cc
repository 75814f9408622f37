// The console layer against the in-memory console: clipping, code page,
// line ends, cursor moves, the key map and the output stream.
#include "util/console.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_console.h"
#include "util/latin1.h"

namespace {

using platform::ScopedMemoryConsole;

TEST(Kirjoita, ClipsBeforeColumn79AndContinuesOnTheNextLine) {
  ScopedMemoryConsole con;
  std::string sata(100, 'x');
  kirjoita(sata.c_str());
  EXPECT_EQ(con->output(), std::string(79, 'x'));
  EXPECT_EQ(kursori_x(), 79);
  kirjoita("\n");
  EXPECT_EQ(kursori_x(), 0);
  EXPECT_EQ(kursori_y(), 1);
  kirjoita("seuraava");
  EXPECT_EQ(con->screen_row(0), std::string(79, 'x'));
  EXPECT_EQ(con->screen_row(1), "seuraava");
}

TEST(Kirjoita, ClipsNearTheRightEdge) {
  struct Case {
    int sarake;
    const char* naytetty;
  } cases[] = {{78, "a"}, {79, ""}, {76, "abc"}, {77, "ab"}};
  for (const Case& c : cases) {
    ScopedMemoryConsole con;
    siirry(c.sarake, 0);
    kirjoita("abc");
    EXPECT_EQ(con->output(), c.naytetty) << "column " << c.sarake;
    EXPECT_EQ(kursori_x(), c.sarake + static_cast<int>(std::string(c.naytetty).size()));
  }
}

TEST(Kirjoita, WritesLettersInTheDosCodePageAndPercentLiterally) {
  ScopedMemoryConsole con;
  kirjoita("äö 50%"_l1);
  EXPECT_EQ(con->output(), "\x84\x94 50%");
}

TEST(Kirjoita, LineEndsBecomeCrLfAndFollowTheRealCursor) {
  ScopedMemoryConsole con(80, 3);
  kirjoita("a\nb\n\nc");
  EXPECT_EQ(con->output(), "a\r\nb\r\n\r\nc");
  // Three line ends on a three-row screen: the last one scrolled.
  EXPECT_EQ(kursori_y(), 2);
  EXPECT_EQ(kursori_x(), 1);
  EXPECT_EQ(con->screen_row(0), "b");
  EXPECT_EQ(con->screen_row(2), "c");
}

TEST(Kirjoita, CutsATextAfter299Characters) {
  ScopedMemoryConsole con;
  // 299 line ends fit; the 300th character is never written.
  std::string t(299, '\n');
  t += "x";
  kirjoita(t.c_str());
  EXPECT_EQ(con->output().find('x'), std::string::npos);
  EXPECT_EQ(con->output().size(), 299u * 2);
  kirjoita(nullptr);
  EXPECT_EQ(con->output().size(), 299u * 2);
}

TEST(Siirry, ClampsToTheLimitsAndMovesTheDeviceCursor) {
  ScopedMemoryConsole con;
  siirry(200, 3);
  EXPECT_EQ(kursori_x(), 79);
  EXPECT_EQ(kursori_y(), 3);
  EXPECT_EQ(con->transcript(), "<goto 80,4>");
  siirry(5, 90);
  EXPECT_EQ(kursori_y(), 50);
  int x, y;
  siirry(10, 4);
  kursori(x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 4);
}

TEST(Kursori, RaisesTheLimitsWhenTheRealCursorLiesBeyondThem) {
  ScopedMemoryConsole con(120, 60);
  con->move_cursor(101, 56);
  int x, y;
  kursori(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 55);
  int leveys, korkeus;
  nayton_koko(leveys, korkeus);
  EXPECT_EQ(leveys, 100);
  EXPECT_EQ(korkeus, 55);
  con->move_cursor(1, 1);
  kursori(x, y);
  EXPECT_EQ(max_x(), 100);  // limits only grow
}

TEST(Kirjoita, ClipsBeforeTheLastColumnOfANarrowWindow) {
  // The usable width is the window's, at most 80 columns: a long line
  // never reaches the last column, so the window never wraps.
  struct Case {
    int sarakkeet;
    int leveys;
  } cases[] = {{40, 39}, {60, 59}, {80, 79}, {132, 79}, {1, 0}};
  for (const Case& c : cases) {
    ScopedMemoryConsole con(c.sarakkeet, 5);
    kirjoita(std::string(150, 'x').c_str());
    kirjoita("\nseuraava");
    EXPECT_EQ(con->screen_row(0), std::string(static_cast<std::size_t>(c.leveys), 'x'))
        << c.sarakkeet << " columns";
    EXPECT_EQ(con->screen_row(1),
              std::string("seuraava").substr(0, static_cast<std::size_t>(c.leveys)));
    EXPECT_EQ(max_x(), c.leveys);
    siirry(200, 2);
    EXPECT_EQ(kursori_x(), c.leveys);
  }
}

TEST(Kirjoita, TheWidthFollowsAResizedWindow) {
  ScopedMemoryConsole con(120, 10);
  con->move_cursor(101, 1);
  int x, y;
  kursori(x, y);
  EXPECT_EQ(max_x(), 100);  // raised by the real cursor
  // A new width sets the limit afresh, the raise included.
  con->resize(90, 10);
  int leveys, korkeus;
  nayton_koko(leveys, korkeus);
  EXPECT_EQ(leveys, 79);
  con->resize(30, 10);
  siirry(0, 3);
  kirjoita(std::string(50, 'y').c_str());
  EXPECT_EQ(con->screen_row(3), std::string(29, 'y'));
  EXPECT_EQ(kursori_x(), 29);
  con->resize(60, 10);
  nayton_koko(leveys, korkeus);
  EXPECT_EQ(leveys, 59);
  EXPECT_EQ(ikkunan_korkeus(), 10);
}

TEST(TyhjennaNaytto, ClearsAndHomesTheCursor) {
  ScopedMemoryConsole con;
  kirjoita("abc\ndef");
  EXPECT_EQ(avaa_naytto(), 0);
  EXPECT_EQ(kursori_x(), 0);
  EXPECT_EQ(kursori_y(), 0);
  EXPECT_EQ(con->clear_count(), 1);
  EXPECT_EQ(con->screen_row(0), "");
}

TEST(LueKoodi, AppliesTheKeyMap) {
  // CP850 0xE4 is not one of the eight converted letters, so it passes as is.
  struct Simple {
    int scan;
    int tavu;
    int odotettu;
  };
  const Simple taulu[] = {
      {0x48, 0, KOODI_YLOS},
      {0x50, 0, KOODI_ALAS},
      {0x4B, 0, KOODI_VASEN},
      {0x4D, 0, KOODI_OIKEA},
      {0x47, 0, KOODI_HOME},
      {0x4F, 0, KOODI_END},
      {0x53, 0, KOODI_DELETE},
      {0x0E, 0, KOODI_ALT_BACKSPACE},
      {0x3B, 0, 0x3B00},
      {0x49, 0, 0x4900},
      {-1, 0x0A, KOODI_ENTER},
      {-1, 0x0D, KOODI_ENTER},
      {-1, 0x1B, KOODI_ESC},
      {-1, 0x7F, KOODI_DEL_MERKKI},
      {-1, 0x08, KOODI_BACKSPACE},
      {-1, 0x84, 0xE4},
      {-1, 0x8E, 0xC4},
      {-1, 0x99, 0xD6},
      {-1, 'a', 'a'},
      {-1, 0xE4, 0xE4},
  };
  for (const Simple& c : taulu) {
    ScopedMemoryConsole con;
    if (c.scan >= 0) {
      con->add_extended(c.scan);
    } else {
      con->add_keys(std::string(1, static_cast<char>(c.tavu)));
    }
    EXPECT_EQ(lue_koodi(), c.odotettu) << "scan " << c.scan << " byte " << c.tavu;
    EXPECT_EQ(con->pending_input(), 0u);
  }
}

TEST(LueKoodi, EndOfInputReachesTheEndHandler) {
  ScopedMemoryConsole con;
  try {
    lue_koodi();
    FAIL() << "no key was scripted";
  } catch (const platform::InputExhausted& e) {
    EXPECT_EQ(e.status, 3);
  }
}

TEST(Konsoli, StreamOutputMatchesCharacterByCharacterWriting) {
  // A long mixed text through the stream (handed over in runs) and the same
  // text through kirjoita one character at a time give the same screen.
  std::string teksti;
  for (int i = 0; i < 40; ++i) {
    teksti += "Jäsen "_l1 + std::to_string(i) + std::string(static_cast<std::size_t>(i * 3), '-');
    teksti += (i % 3 == 0) ? "\n" : " ";
  }
  // Runs of whole lines of every length around the clipping column, with
  // letters at varying places, which go to the screen many lines at a time.
  for (int pituus = 0; pituus <= 90; ++pituus) {
    for (int k = 0; k < pituus; ++k) teksti += (k % 11 == 5) ? '\xE4' : static_cast<char>('a' + k % 26);
    teksti += '\n';
  }
  teksti.push_back('\0');
  teksti += "loppu\n";

  // The screen and the cursor state after each way of writing.
  auto tila = [](const platform::MemoryConsole& con) {
    return con.output() + "|" + std::to_string(kursori_x()) + "," + std::to_string(kursori_y()) +
           "," + std::to_string(max_y());
  };
  std::string virrasta, merkeittain;
  {
    ScopedMemoryConsole con(80, 25);
    konsoli << teksti << std::flush;
    virrasta = tila(*con);
  }
  {
    ScopedMemoryConsole con(80, 25);
    for (char c : teksti) {
      char t[2] = {c, '\0'};
      kirjoita(t);
    }
    merkeittain = tila(*con);
  }
  EXPECT_EQ(virrasta, merkeittain);
  EXPECT_NE(virrasta.find("J\x84sen 1--- J\x84sen 2"), std::string::npos);
  EXPECT_NE(virrasta.find("\r\nloppu\r\n"), std::string::npos);
}

TEST(Konsoli, FormattedOutputGoesThroughTheClippingWriter) {
  ScopedMemoryConsole con;
  konsoli << 42 << ' ' << "Öljy"_l1 << '\n' << std::string(90, 'y');
  EXPECT_EQ(con->screen_row(0), "42 \x99ljy");
  EXPECT_EQ(con->screen_row(1), std::string(79, 'y'));
  EXPECT_EQ(con->flush_count(), 0);  // writing alone never flushes
  konsoli << std::flush;
  EXPECT_EQ(con->flush_count(), 1);
}

}  // namespace
