// QR and Code 128 symbols as filled rectangles.
#include "ui/pdf_codes.h"

#include <qrencode.h>
#include <zint.h>

#include <memory>

namespace pdf {

namespace {
// Kept on each of the four sides, so it counts twice in the width of the whole symbol.
constexpr int QR_QUIET_MODULES = 4;

struct QrFree {
  void operator()(QRcode* q) const { QRcode_free(q); }
};
struct ZintFree {
  void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};
using ZintPtr = std::unique_ptr<zint_symbol, ZintFree>;

// The Code 128 symbol of text with its vector shapes, or null and why.
ZintPtr encode_code128(const std::string& text, std::string& error) {
  ZintPtr symbol(ZBarcode_Create());
  if (!symbol) {
    error = "zint: out of memory";
    return nullptr;
  }
  symbol->symbology = BARCODE_CODE128;
  // Leaves out the readable text under the bars, so the vector holds bar shapes only.
  symbol->show_hrt = 0;
  const int result =
      ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
  // Results below ZINT_ERROR are warnings and are accepted. The shapes are built only after the
  // encoding has worked.
  if (result >= ZINT_ERROR || ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR) {
    // errtxt belongs to the symbol, so it is copied into the string before the return frees the
    // symbol.
    error = std::string("zint: ") + symbol->errtxt;
    return nullptr;
  }
  return symbol;
}
}  // namespace

std::string draw_qr(cairo_t* cr, double x, double y, double side, const std::string& bytes) {
  // Version 0 lets the library pick the smallest version that holds the bytes, so the limit is
  // checked afterwards.
  std::unique_ptr<QRcode, QrFree> code(
      QRcode_encodeData(static_cast<int>(bytes.size()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), 0, QR_ECLEVEL_M));
  if (!code) return "libqrencode could not encode the text";
  if (code->version > LARGEST_QR_VERSION) return "the text needs a QR code larger than version 13";
  const int width = code->width;
  // Version 13 is 69 modules wide, so with the quiet zones a side of 154 points is divided by 77
  // and each module is 2 points.
  const double module = side / (width + 2 * QR_QUIET_MODULES);
  const double left = x + QR_QUIET_MODULES * module, top = y + QR_QUIET_MODULES * module;
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  // Each run of dark modules in a row is one rectangle.
  for (int row = 0; row < width; ++row)
    for (int col = 0; col < width;) {
      // Only the lowest bit of each byte tells dark from light; the other bits carry other
      // information about the module.
      if (!(code->data[row * width + col] & 1)) {
        ++col;
        continue;
      }
      int end = col;
      while (end < width && (code->data[row * width + end] & 1)) ++end;
      cairo_rectangle(cr, left + col * module, top + row * module, (end - col) * module, module);
      col = end;
    }
  // One fill paints all the rectangles gathered in the path and clears the path.
  cairo_fill(cr);
  cairo_restore(cr);
  return "";
}

int code128_modules(const std::string& text, std::string& error) {
  ZintPtr symbol = encode_code128(text, error);
  return symbol ? symbol->width : 0;
}

std::string draw_code128(cairo_t* cr, const Box& box, const std::string& text) {
  std::string error;
  ZintPtr symbol = encode_code128(text, error);
  if (!symbol) return error;
  const zint_vector* v = symbol->vector;
  // Also keeps the division below from dividing by zero.
  if (v == nullptr || v->width <= 0) return "zint gave no shapes";
  // The bars' rectangles span the symbol's full height; only their x and
  // width matter here.
  const double scale = box.w / v->width;
  cairo_save(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  // The rectangles are a linked list owned by the symbol, which lives until the function returns.
  for (const zint_vector_rect* r = v->rectangles; r != nullptr; r = r->next)
    cairo_rectangle(cr, box.x + r->x * scale, box.y, r->width * scale, box.h);
  cairo_fill(cr);
  cairo_restore(cr);
  return "";
}

}  // namespace pdf
