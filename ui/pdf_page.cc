// PDF documents and fitted text.
#include "ui/pdf_page.h"

#include <cairo-pdf.h>

#include "util/error_texts.h"

namespace pdf {

namespace {
constexpr const char* FONT_FAMILY = "DejaVu Sans";
constexpr double SIZE_STEP = 0.5;
// Wrapped text may shrink to this share of the smallest size.
constexpr double WRAPPED_FLOOR = 0.75;

struct FontFree {
  void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};
using LayoutPtr = FittedText;
using FontPtr = std::unique_ptr<PangoFontDescription, FontFree>;

// A layout of the text in the family, bold or not, without a size yet.
LayoutPtr make_layout(const Document& doc, const std::string& utf8, bool bold,
                      PangoFontDescription*& font, FontPtr& owner) {
  // The font is handed back both as an owner and as a plain pointer, since the callers still have
  // to set its size. The pointer is valid only as long as the owner is.
  LayoutPtr layout(pango_layout_new(doc.text_context()));
  pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
  owner.reset(pango_font_description_new());
  font = owner.get();
  pango_font_description_set_family(font, FONT_FAMILY);
  pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  return layout;
}

// The layout set in `size` points, wrapped at width points when width > 0;
// true when its lines fit within the box.
bool fits(PangoLayout* layout, PangoFontDescription* font, double size, double width,
          const Box& box) {
  // Pango counts in units of 1/PANGO_SCALE point, with PANGO_SCALE 1024: 10.5 points become 10752.
  pango_font_description_set_size(font, static_cast<int>(size * PANGO_SCALE));
  pango_layout_set_font_description(layout, font);
  if (width > 0) {
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  } else {
    // A width of -1 turns wrapping off, so lines break only at the text's own line ends.
    pango_layout_set_width(layout, -1);
  }
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return logical.x >= 0 && logical.x + logical.width <= box.w * PANGO_SCALE &&
         logical.height <= box.h * PANGO_SCALE;
}
}  // namespace

// The members are set up in the order the class declares them: the file comes before the surface
// that writes to it, and the surface before the context drawn on it. cairo keeps the pointer to
// this object for write_out, so a Document must stay where it was made, which is why copying is
// deleted.
Document::Document(const std::string& path)
    : file_(path),
      surface_(cairo_pdf_surface_create_for_stream(write_out, this, A4_WIDTH, A4_HEIGHT)),
      cr_(cairo_create(surface_)),
      text_context_(pango_cairo_create_context(cr_)) {
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "vorna");
}

// finish() comes first because closing the surface still sends bytes through write_out into file_.
// Its result is dropped here, so a caller that needs the reason calls finish() itself.
Document::~Document() {
  finish();
  g_object_unref(text_context_);
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// cairo calls this for each piece of output. A failure returned here becomes the surface's error
// status, which finish() looks at.
cairo_status_t Document::write_out(void* document, const unsigned char* data,
                                   unsigned int length) {
  Document& d = *static_cast<Document*>(document);
  const bool ok = d.file_.write({reinterpret_cast<const char*>(data), length});
  return ok ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

std::string Document::open_error() const {
  if (!file_.ok()) return virheen_syy(file_.error(), cToimi::kKirjoitus);
  const cairo_status_t s = cairo_surface_status(surface_);
  return s == CAIRO_STATUS_SUCCESS ? "" : cairo_status_to_string(s);
}

// Counts ended pages only; the page being drawn is not in pages() yet.
void Document::next_page() {
  cairo_show_page(cr_);
  ++pages_;
}

// The surface is finished before its status is read, as that step writes the rest of the document.
// The file is committed only when both cairo and the writes have succeeded. A second call, such as
// the destructor's, returns the stored result without committing again.
std::string Document::finish() {
  if (finished_) return error_;
  finished_ = true;
  cairo_surface_finish(surface_);
  cairo_status_t s = cairo_status(cr_);
  if (s == CAIRO_STATUS_SUCCESS) s = cairo_surface_status(surface_);
  // A write that failed is told by its errno rather than by cairo's
  // general write error.
  if (!file_.ok() || (s == CAIRO_STATUS_SUCCESS && !file_.commit()))
    error_ = virheen_syy(file_.error(), cToimi::kKirjoitus);
  else if (s != CAIRO_STATUS_SUCCESS)
    error_ = cairo_status_to_string(s);
  return error_;
}

// With largest 12 and smallest 8, the unwrapped sizes tried are 12, 11.5 and so on to 8, then the
// wrapped ones 8, 7.5, 7, 6.5 and 6 (8 * 0.75). With wrap set, the wrapped sizes run from 12 down
// to 6.
FittedText fit_text(const Document& doc, const Box& box, const std::string& utf8, const Fit& fit) {
  PangoFontDescription* font = nullptr;
  FontPtr owner;
  LayoutPtr layout = make_layout(doc, utf8, fit.bold, font, owner);
  bool found = false;
  if (!fit.wrap)
    for (double size = fit.largest; !found && size >= fit.smallest; size -= SIZE_STEP)
      found = fits(layout.get(), font, size, 0, box);
  // Starts at smallest itself, even if the steps above missed it: from 10.3 down to 8 they end at
  // 8.3.
  for (double size = fit.wrap ? fit.largest : fit.smallest;
       !found && size >= fit.smallest * WRAPPED_FLOOR; size -= SIZE_STEP)
    found = fits(layout.get(), font, size, box.w, box);
  if (!found) return nullptr;
  // The layout still has the font size and width of the last fits() call, the one that succeeded,
  // so draw() needs neither.
  return layout;
}

void draw(const Document& doc, const Box& box, const FittedText& text) {
  cairo_move_to(doc.cr(), box.x, box.y);
  pango_cairo_show_layout(doc.cr(), text.get());
}

bool draw_fitted(const Document& doc, const Box& box, const std::string& utf8, const Fit& fit) {
  FittedText text = fit_text(doc, box, utf8, fit);
  if (!text) return false;
  draw(doc, box, text);
  return true;
}

// y is the top of the line, not its baseline. No width is set, so a long text runs on without
// being wrapped or shrunk.
double draw_line(const Document& doc, double x, double y, const std::string& utf8, double size,
                 bool bold) {
  PangoFontDescription* font = nullptr;
  FontPtr owner;
  LayoutPtr layout = make_layout(doc, utf8, bold, font, owner);
  cairo_t* cr = doc.cr();
  pango_font_description_set_size(font, static_cast<int>(size * PANGO_SCALE));
  pango_layout_set_font_description(layout.get(), font);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout.get());
  PangoRectangle logical;
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

}  // namespace pdf
