#pragma once
// The keyboard line editor: edits one input line in place on the console,
// starting from the buffer's text, redrawing the whole line after every key.
#include "util/text.h"

// Longest starting text that Esc and Alt+Backspace can bring back.
constexpr int MUOKKAUS_TALLETUS = 500;

// Where a line is edited: its origin (the cursor position when the input
// began) and the screen's width limit, the column no character may reach
// (the console's max_x when the input began).
struct cRivinAlue {
  int x;
  int y;
  int max_x;
};

// Edits the text in puskuri (koko bytes, terminator included), drawn from
// the origin alue gives. muunnos (may be null) is called with the buffer
// before every redisplay, including the first; it may rewrite the text in
// place within koko - 1 characters, and its return value is not used. The
// line is kept so that it and the cursor after it end before column
// alue.max_x: a longer starting text is cut to that room, and with no room
// at all the call returns 0x0D at once and leaves the buffer untouched. In
// a window narrower than 80 columns, a line with room for no character (the
// window narrower than 23 columns after a field's prompt) says so below it
// and waits for a key before it returns 0x0D, the buffer untouched.
// nakyva (may be null) gets how many characters of the starting text the
// line kept: all of them, as many as the room takes, or 0 with no room.
// Result: the key that ended the input, KOODI_ENTER, KOODI_ESC, KOODI_YLOS
// or KOODI_ALAS. The cursor is left after the line; the caller writes the
// line end. Every key's redraw is written without flushing in between, so
// the device sends it as one write before the next key is read.
int muokkaa_rivia(char* puskuri, int koko, cMuunnos muunnos, const cRivinAlue& alue,
                  int* nakyva = nullptr);
