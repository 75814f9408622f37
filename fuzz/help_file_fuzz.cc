// Uses the input as a help file: the contents page, the topic prompt and the
// help of every field are shown against the in-memory console, with the
// answers to the topic prompt and the pauses taken from the input too.
//
// Input: the help file's bytes, optionally followed by a NUL byte and the
// answer lines ('\n' between them). Without the NUL the answers are "*" and
// "t". When the answers run out every further read is an empty line (the
// end of input), which goes on at a pause and ends the topic prompt, so
// each run is bounded by the size of the file.
//
// Checked after every operation: the module's buffers stay terminated within
// their sizes, the page counter stays within a page, and every help file
// opened for a search has been closed again.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "tests/support/memory_console.h"
#include "ui/help.h"
#include "util/line_input.h"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// The lowest free file descriptor; it grows when a file is left open.
int lowest_free_fd() {
  int fd = open("/dev/null", O_RDONLY);
  check(fd >= 0);
  close(fd);
  return fd;
}

void check_state(const cHelp& help, int free_fd) {
  check(std::memchr(help.help_rivi(), 0, HELP_RIVIN_KOKO) != nullptr);
  check(std::memchr(help.help_avain(), 0, HELP_AVAIMEN_KOKO) != nullptr);
  check(std::memchr(help.aihevastaus(), 0, AIHEVASTAUKSEN_KOKO) != nullptr);
  check(help.rivilaskuri() >= 0 && help.rivilaskuri() <= SIVUN_RIVIT);
  check(lowest_free_fd() == free_fd);
}

// The program name the help file is found by: a name in a private
// directory, made once per process. The working directory is left alone
// (libFuzzer reads and writes its corpus there), and no file of the bare
// name "fuzzhelp.hlp" is expected in it.
const std::string& program_name() {
  static const std::string name = [] {
    char dir[] = "/tmp/vorna-help-fuzz-XXXXXX";
    check(mkdtemp(dir) != nullptr);
    return std::string(dir) + "/fuzzhelp";
  }();
  return name;
}

// The check names of the field kinds, whose topics the field help shows.
constexpr const char* kFieldTopics[] = {"t_nimi_1",      "t_hetu_1", "t_1_isoksi",
                                        "t_postinumero", "t_isoksi", "t_puh",
                                        "t_int",         "t_double", "t_ok"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t nul = input.find('\0');
  std::string_view file = input.substr(0, nul);
  std::string_view answers = nul == std::string_view::npos ? "*\nt" : input.substr(nul + 1);

  std::FILE* f = std::fopen((program_name() + ".hlp").c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);

  platform::MemoryConsole console(80, 25);
  platform::ConsoleDevice* previous = platform::set_console_device(&console);
  aseta_syottokoukku(lue_rivi_virrasta);

  // Answers reach the help reader as lines of the console's normal line
  // mode.
  console.add_keys(std::string(answers) + "\n");

  const int free_fd = lowest_free_fd();

  cHelp help;
  help.alusta_help(program_name().c_str());
  check(help.help_tiedosto() != nullptr);
  help.nayta_help();
  check_state(help, free_fd);
  for (const char* topic : kFieldTopics) {
    help.kentan_help(topic);
    check_state(help, free_fd);
  }
  // Keys built from arbitrary topic names stay within their buffer.
  std::string topic(file.substr(0, 100));
  check(std::strlen(help.tee_avain(topic.c_str(), "*", "*")) < HELP_AVAIMEN_KOKO);
  platform::set_console_device(previous);
  return 0;
}
