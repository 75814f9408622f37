#pragma once
// The command-line PDF and barcode readers the rendering tests check the
// pages with: pdftoppm and pdftotext (poppler-utils), zbarimg (zbar-tools).
#include <stdio.h>

#include <string>
#include <vector>

namespace pdf_tools {

// The standard output of a shell command (its standard error dropped).
inline std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen((command + " 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// The tools that are missing from PATH, separated by spaces.
inline std::string missing_tools() {
  std::string missing;
  for (const char* tool : {"pdftoppm", "pdftotext", "zbarimg", "pdfinfo"})
    if (output_of(std::string("command -v ") + tool).empty()) missing += std::string(" ") + tool;
  return missing;
}

// The text of page `page` (1-based) of the PDF, or of the part of it
// within the rectangle given in millimetres, as pdftotext gives it.
inline std::string raw_page_text(const std::string& pdf, int page, double x = -1, double y = 0,
                                 double w = 0, double h = 0) {
  std::string crop;
  if (x >= 0) {
    // pdftotext crops in pixels at its resolution: 72 per inch, points.
    const auto pt = [](double mm) { return std::to_string(static_cast<int>(mm * 72 / 25.4)); };
    crop = " -x " + pt(x) + " -y " + pt(y) + " -W " + pt(w) + " -H " + pt(h);
  }
  return output_of("pdftotext -enc UTF-8 -f " + std::to_string(page) + " -l " +
                   std::to_string(page) + crop + " '" + pdf + "' -");
}

// raw_page_text with no-break spaces made plain spaces, line ends spaces
// and runs of spaces one.
inline std::string page_text(const std::string& pdf, int page, double x = -1, double y = 0,
                             double w = 0, double h = 0) {
  const std::string raw = raw_page_text(pdf, page, x, y, w, h);
  std::string text;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '\xC2' && i + 1 < raw.size() && raw[i + 1] == '\xA0') {
      c = ' ';
      ++i;
    }
    if (c == '\n' || c == '\f') c = ' ';
    if (c == ' ' && (text.empty() || text.back() == ' ')) continue;
    text += c;
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The number of pages pdfinfo reports, -1 when it cannot read the file.
inline int page_count(const std::string& pdf) {
  const std::string info = output_of("pdfinfo '" + pdf + "'");
  const std::size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// Page `page` of the PDF rendered at 300 dpi as a PNG file in folder;
// returns the file's name.
inline std::string rendered_page(const std::string& pdf, int page, const std::string& folder) {
  const std::string png = folder + "/page-" + std::to_string(page);
  output_of("pdftoppm -r 300 -png -singlefile -f " + std::to_string(page) + " -l " +
            std::to_string(page) + " '" + pdf + "' '" + png + "'");
  return png + ".png";
}

// The symbol of one kind ("qrcode", "code128") that zbarimg reads from the
// picture, without the line end zbarimg puts after it. The symbol's bytes
// are given as they are: without an ECI mark zbar would guess their
// character set, and the EPC text names its own (UTF-8) in its third line.
inline std::string decoded(const std::string& png, const std::string& kind) {
  std::string out = output_of("zbarimg -q --raw -Sdisable -S" + kind + ".enable -S" + kind +
                              ".binary '" + png + "'");
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

}  // namespace pdf_tools
