#pragma once
// PDF pages through cairo: a document open for drawing, measures in
// millimetres, and text set with pango in DejaVu Sans, fitted to a box.
#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>

#include "storage/safe_file.h"

namespace pdf {

// Points in a millimetre.
constexpr double MM = 72.0 / 25.4;
constexpr double A4_WIDTH = 210 * MM;
constexpr double A4_HEIGHT = 297 * MM;

// A rectangle on the page, in points from the top left corner.
struct Box {
  double x, y, w, h;
};
// A box given in millimetres.
constexpr Box mm_box(double x, double y, double w, double h) {
  return {x * MM, y * MM, w * MM, h * MM};
}

// A PDF file of A4 pages being drawn; finished and freed when it goes out
// of scope, or earlier by finish(). The pages go to a temporary file beside
// path that replaces the file at path only when the whole document has been
// written, so a failed write leaves whatever stood there before.
class Document {
 public:
  explicit Document(const std::string& path);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  cairo_t* cr() const { return cr_; }
  // The pango context every text of the document is laid out in.
  PangoContext* text_context() const { return text_context_; }
  // Ends the page being drawn; the next drawing goes on a new page.
  void next_page();
  int pages() const { return pages_; }
  // Writes the file out and puts it in place; an empty text when that
  // worked, otherwise the reason (a program text). Nothing may be drawn
  // after it.
  std::string finish();
  // Why the file could not be opened (a program text), or empty.
  std::string open_error() const;

 private:
  // cairo's writer of the document's bytes into the temporary file.
  static cairo_status_t write_out(void* document, const unsigned char* data, unsigned int length);

  safe_file::Replacement file_;
  std::string error_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
  PangoContext* text_context_;
  int pages_ = 0;
  bool finished_ = false;
};

// How a text is fitted into a box: set in `largest` points when it fits
// there on its own lines, otherwise in smaller type down to `smallest`, and
// only then wrapped at the box's width, shrinking on down to three
// quarters of `smallest`. With `wrap` the text is wrapped at every size (a
// paragraph).
struct Fit {
  double largest;
  double smallest;
  bool bold = false;
  bool wrap = false;
};

struct LayoutFree {
  void operator()(PangoLayout* l) const { g_object_unref(l); }
};
// A text laid out to fit its box, ready to draw.
using FittedText = std::unique_ptr<PangoLayout, LayoutFree>;

// The UTF-8 text (lines separated by '\n') laid out for the box as fit
// says; null when it does not fit even at the smallest size.
FittedText fit_text(const Document& doc, const Box& box, const std::string& utf8, const Fit& fit);
// Draws a fitted text at the box's top left corner.
void draw(const Document& doc, const Box& box, const FittedText& text);
// fit_text and draw; false, drawing nothing, when the text does not fit.
bool draw_fitted(const Document& doc, const Box& box, const std::string& utf8, const Fit& fit);
// Draws the text on one line from (x, y) in `size` points; returns its width.
double draw_line(const Document& doc, double x, double y, const std::string& utf8, double size,
                 bool bold = false);

}  // namespace pdf
