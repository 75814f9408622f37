#pragma once
// The keyboard line editor: edits one input line in place on the console,
// starting from the buffer's text, redrawing the whole line after every key.
#include "util/text.h"

// Longest starting text that Esc and Alt+Backspace can bring back.
constexpr int MUOKKAUS_TALLETUS = 500;

// Edits the text in puskuri (koko bytes, terminator included) at the cursor
// position the console reports. muunnos (may be null) is called with the
// buffer before every redisplay, including the first; it may rewrite the
// text in place within koko - 1 characters, and its return value is not
// used. The line is kept so that it ends before column max_x; with no room
// at all the call returns 0x0D at once and leaves the buffer untouched.
// Result: the key that ended the input, KOODI_ENTER, KOODI_ESC, KOODI_YLOS
// or KOODI_ALAS. The cursor is left after the line; the caller writes the
// line end. Every key's redraw is written without flushing in between, so
// the device sends it as one write before the next key is read.
int muokkaa_rivia(char* puskuri, int koko, cMuunnos muunnos);
