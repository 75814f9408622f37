#pragma once
// DOS scan codes of the extended keys (the byte after the 0 prefix), as
// tests script them with MemoryConsole::add_extended. The program itself
// does not use these names: the key decoder has its own table of keys and
// the console layer its key map.

namespace platform {

constexpr int SCAN_F1 = 0x3B;  // F1..F10 are 0x3B..0x44
constexpr int SCAN_F11 = 0x85;
constexpr int SCAN_F12 = 0x86;
constexpr int SCAN_HOME = 0x47;
constexpr int SCAN_YLOS = 0x48;  // Up arrow
constexpr int SCAN_PGUP = 0x49;
constexpr int SCAN_VASEN = 0x4B;  // Left arrow
constexpr int SCAN_OIKEA = 0x4D;  // Right arrow
constexpr int SCAN_END = 0x4F;
constexpr int SCAN_ALAS = 0x50;  // Down arrow
constexpr int SCAN_PGDN = 0x51;
constexpr int SCAN_INSERT = 0x52;
constexpr int SCAN_DELETE = 0x53;
constexpr int SCAN_ALT_BACKSPACE = 0x0E;

}  // namespace platform
