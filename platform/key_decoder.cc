#include "platform/key_decoder.h"

#include <cstdlib>
#include <vector>

namespace platform {
namespace {

constexpr unsigned char ESC = 0x1B;
constexpr std::size_t kMaxParams = 32;

// A special key and its DOS scan codes: plain, with Shift, Ctrl and Alt
// (0: no such key on a DOS console).
struct DosKey {
  unsigned char plain, shift, ctrl, alt;
};

constexpr DosKey kUp{0x48, 0x48, 0x8D, 0x98};
constexpr DosKey kDown{0x50, 0x50, 0x91, 0xA0};
constexpr DosKey kRight{0x4D, 0x4D, 0x74, 0x9D};
constexpr DosKey kLeft{0x4B, 0x4B, 0x73, 0x9B};
constexpr DosKey kHome{0x47, 0x47, 0x77, 0x97};
constexpr DosKey kEnd{0x4F, 0x4F, 0x75, 0x9F};
constexpr DosKey kPgUp{0x49, 0x49, 0x84, 0x99};
constexpr DosKey kPgDn{0x51, 0x51, 0x76, 0xA1};
constexpr DosKey kInsert{0x52, 0x52, 0x92, 0xA2};
constexpr DosKey kDelete{0x53, 0x53, 0x93, 0xA3};
constexpr DosKey kShiftTab{0x0F, 0x0F, 0, 0};
constexpr DosKey kAltBackspace{0x0E, 0x0E, 0x0E, 0x0E};
constexpr DosKey function_key(int n) {  // n = 1..12
  return n <= 10
             ? DosKey{static_cast<unsigned char>(0x3A + n), static_cast<unsigned char>(0x53 + n),
                      static_cast<unsigned char>(0x5D + n), static_cast<unsigned char>(0x67 + n)}
         : n == 11 ? DosKey{0x85, 0x87, 0x89, 0x8B}
                   : DosKey{0x86, 0x88, 0x8A, 0x8C};
}

// Final letters shared by CSI and SS3 (ESC [ A, ESC O A, ...).
struct LetterKey {
  char letter;
  DosKey key;
};
constexpr LetterKey kLetterKeys[] = {
    {'A', kUp},
    {'B', kDown},
    {'C', kRight},
    {'D', kLeft},
    {'H', kHome},
    {'F', kEnd},
    {'P', function_key(1)},
    {'Q', function_key(2)},
    {'R', function_key(3)},
    {'S', function_key(4)},
};

// ESC [ n ~ forms (VT220, xterm, the Linux console, rxvt).
struct TildeKey {
  int number;
  DosKey key;
};
constexpr TildeKey kTildeKeys[] = {
    {1, kHome},
    {2, kInsert},
    {3, kDelete},
    {4, kEnd},
    {5, kPgUp},
    {6, kPgDn},
    {7, kHome},
    {8, kEnd},
    {11, function_key(1)},
    {12, function_key(2)},
    {13, function_key(3)},
    {14, function_key(4)},
    {15, function_key(5)},
    {17, function_key(6)},
    {18, function_key(7)},
    {19, function_key(8)},
    {20, function_key(9)},
    {21, function_key(10)},
    {23, function_key(11)},
    {24, function_key(12)},
};

// Numeric keypad in application mode: ESC O j .. ESC O y, ESC O X, ESC O M.
constexpr char kKeypadFinals[] = "jklmnopqrstuvwxyXM";
constexpr char kKeypadChars[] = "*+,-./0123456789=\r";

// Emits the DOS code of key under xterm modifier parameter m (1 + bits:
// 1 Shift, 2 Alt, 4 Ctrl). Keys without a DOS form are dropped.
void emit(const DosKey& key, int m, std::string& keys) {
  int bits = m > 1 ? m - 1 : 0;
  unsigned char scan = (bits & 4)   ? key.ctrl
                       : (bits & 2) ? key.alt
                       : (bits & 1) ? key.shift
                                    : key.plain;
  if (scan == 0) return;
  keys.push_back('\0');
  keys.push_back(static_cast<char>(scan));
}

// Splits "1;5" into numbers; an empty field is -1.
std::vector<int> numbers(const std::string& params) {
  std::vector<int> out;
  std::size_t i = 0;
  for (;;) {
    std::size_t j = params.find_first_of(";:", i);
    std::string field = params.substr(i, j == std::string::npos ? std::string::npos : j - i);
    out.push_back(field.empty() ? -1 : std::atoi(field.c_str()));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return out;
}

}  // namespace

KeyDecoder::KeyDecoder(Charset charset, unsigned char erase) : charset_(charset), erase_(erase) {}

bool KeyDecoder::in_sequence() const {
  return state_ == State::kCsi || state_ == State::kSs3 || state_ == State::kLinuxFunction ||
         utf8_.in_sequence();
}

void KeyDecoder::reset() {
  state_ = State::kGround;
  utf8_.reset();
  params_.clear();
  odd_ = false;
}

void KeyDecoder::start_sequence(State s) {
  state_ = s;
  params_.clear();
  odd_ = false;
}

void KeyDecoder::finish(std::string& keys) {
  if (state_ == State::kEscape) keys.push_back(static_cast<char>(ESC));
  reset();
}

void KeyDecoder::feed(unsigned char b, std::string& keys) {
  switch (state_) {
    case State::kGround:
      ground(b, keys);
      break;
    case State::kEscape:
      if (b == '[') {
        start_sequence(State::kCsi);
      } else if (b == 'O') {
        start_sequence(State::kSs3);
      } else if (b == erase_) {
        state_ = State::kGround;
        emit(kAltBackspace, 1, keys);
      } else if (b == ESC) {
        keys.push_back(static_cast<char>(ESC));  // the first one was alone
      } else {
        // Esc followed by a byte that starts no sequence: the Esc key, then
        // that byte as a key of its own (Alt+letter arrives this way).
        keys.push_back(static_cast<char>(ESC));
        state_ = State::kGround;
        ground(b, keys);
      }
      break;
    case State::kCsi:
      csi(b, keys);
      break;
    case State::kSs3:
      ss3(b, keys);
      break;
    case State::kLinuxFunction:
      // ESC [ [ A .. ESC [ [ E: F1 .. F5 on the Linux console.
      state_ = State::kGround;
      if (b >= 'A' && b <= 'E') {
        emit(function_key(b - 'A' + 1), 1, keys);
      } else if (b < 0x20 || b >= 0x7F) {
        ground(b, keys);
      }
      break;
  }
}

void KeyDecoder::ground(unsigned char b, std::string& keys) {
  if (utf8_.in_sequence() && (b & 0xC0) != 0x80) utf8_.reset();
  if (utf8_.in_sequence()) {
    char32_t c = utf8_.feed(b);
    if (c == Utf8Decoder::kMore || c == Utf8Decoder::kInvalid) return;
    int d = cp850_from_unicode(c);
    if (d >= 0x80) keys.push_back(static_cast<char>(d));
    return;
  }
  if (b == ESC) {
    state_ = State::kEscape;
    return;
  }
  if (b == erase_) {
    keys.push_back('\x08');  // Backspace
    return;
  }
  if (b == 0x08 || b == 0x7F) {
    keys.push_back('\x7F');  // Ctrl+Backspace
    return;
  }
  if (b == 0) return;  // Ctrl+Space: would look like an extended key
  if (b < 0x80) {
    keys.push_back(static_cast<char>(b));
    return;
  }
  int d = -1;
  switch (charset_) {
    case Charset::kAscii:
      break;  // no character of the set lies above ASCII
    case Charset::kUtf8: {
      char32_t c = utf8_.feed(b);
      if (c != Utf8Decoder::kMore && c != Utf8Decoder::kInvalid) d = cp850_from_unicode(c);
      break;
    }
    case Charset::kLatin1:
    case Charset::kLatin9:
      d = cp850_from_unicode(decode_single_byte(b, charset_));
      break;
  }
  if (d >= 0x80) keys.push_back(static_cast<char>(d));
}

void KeyDecoder::csi(unsigned char b, std::string& keys) {
  if (b >= 0x40 && b <= 0x7E) {
    if (b == '[' && params_.empty() && !odd_) {
      state_ = State::kLinuxFunction;
      return;
    }
    state_ = State::kGround;
    if (!odd_) end_csi(b, keys);
    return;
  }
  if (b >= 0x30 && b <= 0x3F) {
    if ((b >= 0x3C && params_.empty()) || params_.size() >= kMaxParams) odd_ = true;
    if (!odd_) params_.push_back(static_cast<char>(b));
    return;
  }
  if (b >= 0x20 && b <= 0x2F) {
    odd_ = true;  // intermediate bytes: no key of ours uses them
    return;
  }
  // A control byte breaks the sequence off; the byte counts on its own.
  state_ = State::kGround;
  ground(b, keys);
}

void KeyDecoder::end_csi(unsigned char final_byte, std::string& keys) {
  std::vector<int> n = numbers(params_);
  int modifier = n.size() > 1 ? n[1] : 1;
  if (final_byte == '~') {
    for (const TildeKey& t : kTildeKeys) {
      if (t.number == n[0] && n.size() <= 2) {
        emit(t.key, modifier, keys);
        return;
      }
    }
    return;
  }
  if (final_byte == 'Z' && params_.empty()) {
    emit(kShiftTab, 1, keys);
    return;
  }
  for (const LetterKey& l : kLetterKeys) {
    if (l.letter != static_cast<char>(final_byte)) continue;
    // Parameters are either none or "1;m" (xterm's modified keys). The
    // function-key letters need the "1;m" form: CSI n ; m R with other
    // numbers is a cursor position report, not a key.
    bool function = final_byte >= 'P' && final_byte <= 'S';
    bool plain = params_.empty() && !function;
    bool modified = n.size() == 2 && (n[0] == 1 || n[0] == -1) && n[1] >= 1 && n[1] <= 16;
    if (plain || modified) emit(l.key, modified ? modifier : 1, keys);
    return;
  }
}

void KeyDecoder::ss3(unsigned char b, std::string& keys) {
  if (b >= 0x30 && b <= 0x3F) {  // old terminals put a modifier here: ESC O 5 C
    if (params_.size() >= kMaxParams) odd_ = true;
    if (!odd_) params_.push_back(static_cast<char>(b));
    return;
  }
  if (b < 0x20 || b >= 0x7F) {
    state_ = State::kGround;
    ground(b, keys);
    return;
  }
  state_ = State::kGround;
  if (odd_ || b < 0x40) return;
  int modifier = params_.empty() ? 1 : std::atoi(params_.c_str());
  for (const LetterKey& l : kLetterKeys) {
    if (l.letter == static_cast<char>(b)) {
      emit(l.key, modifier, keys);
      return;
    }
  }
  for (int i = 0; kKeypadFinals[i]; ++i) {
    if (kKeypadFinals[i] == static_cast<char>(b)) {
      keys.push_back(kKeypadChars[i]);
      return;
    }
  }
}

}  // namespace platform
