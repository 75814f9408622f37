// The options of the command line are listed once in the code; the usage
// text, the README and the manual page must name each of them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "ui/modes.h"

namespace {

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string command_output(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  EXPECT_NE(p, nullptr) << command;
  if (!p) return out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  EXPECT_EQ(::pclose(p), 0) << command;
  return out;
}

// True when text names option as a word of its own: not inside a longer
// option ("-h" in "--help") or a longer word.
bool names(const std::string& text, const std::string& option) {
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  for (std::size_t p = text.find(option); p != std::string::npos; p = text.find(option, p + 1)) {
    const std::size_t end = p + option.size();
    if ((p == 0 || !word(text[p - 1])) && (end == text.size() || !word(text[end]))) return true;
  }
  return false;
}

TEST(CommandOptions, EveryOptionIsNamedInTheUsageTheReadmeAndTheManualPage) {
  const std::string usage = command_output(std::string(VORNA_BINARY_DIR) + "/vorna --help");
  const std::string readme = file_text(std::string(VORNA_SOURCE_DIR) + "/README.md");
  // The manual page writes each '-' as "\-".
  const std::string manual = std::regex_replace(
      file_text(std::string(VORNA_SOURCE_DIR) + "/data/vorna.1"), std::regex(R"(\\-)"), "-");
  const std::vector<std::string> options = komentorivin_valitsimet();
  ASSERT_GE(options.size(), 10u);
  for (const std::string& option : options) {
    EXPECT_TRUE(names(usage, option)) << option << " missing from the usage text";
    EXPECT_TRUE(names(readme, option)) << option << " missing from README.md";
    EXPECT_TRUE(names(manual, option)) << option << " missing from data/vorna.1";
  }
  // And the usage text offers no long option the program does not know.
  const std::set<std::string> known(options.begin(), options.end());
  const std::regex option_word(R"((^|[^-\w])(--[a-z][a-z-]*))");
  for (std::sregex_iterator i(usage.begin(), usage.end(), option_word), end; i != end; ++i) {
    EXPECT_TRUE(known.count((*i)[2].str())) << (*i)[2].str() << " in the usage text is no option";
  }
}

TEST(CommandOptions, TheTestSeesAMissingOption) {
  EXPECT_TRUE(names("vorna -h | --help", "-h"));
  EXPECT_FALSE(names("vorna --help", "-h"));
  EXPECT_FALSE(names("--dry-run", "--dry"));
  EXPECT_TRUE(names("[--sort=kenttä]", "--sort"));
  EXPECT_TRUE(names("muodossa -- -nimi", "--"));
  EXPECT_FALSE(names("--export", "--"));
}

}  // namespace
