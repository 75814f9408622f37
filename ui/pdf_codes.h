#pragma once
// Machine-readable codes drawn as vector shapes on a PDF page: the QR code
// through libqrencode, Code 128 through zint.
#include <cairo.h>

#include <string>

#include "ui/pdf_page.h"

namespace pdf {

// The largest QR version a payment code may use.
constexpr int LARGEST_QR_VERSION = 13;

// Draws the QR code of the bytes at error-correction level M, with its
// four-module quiet zone, as a square of side `side` points at (x, y);
// returns an empty text, or why there is no code (drawing nothing).
std::string draw_qr(cairo_t* cr, double x, double y, double side, const std::string& bytes);

// The Code 128 symbol of the text as zint encodes it: its width in modules
// (bars and spaces without quiet zones), or 0 and why in `error`.
int code128_modules(const std::string& text, std::string& error);
// Draws the Code 128 symbol of the text with its bars filling the box
// (the caller leaves the quiet zones beside it); returns an empty text, or
// why there is no code (drawing nothing).
std::string draw_code128(cairo_t* cr, const Box& box, const std::string& text);

}  // namespace pdf
