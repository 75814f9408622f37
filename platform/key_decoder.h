#pragma once
// Turns the bytes a terminal sends for keys into the key bytes of a DOS
// console: characters as CP850 bytes, special keys as 0 and a DOS scan code.
// Pure: no I/O, no clock; the caller says when input went silent.
#include <string>

#include "platform/charset.h"

namespace platform {

class KeyDecoder {
 public:
  // erase: the terminal's erase character (termios VERASE), sent by the
  // Backspace key.
  explicit KeyDecoder(Charset charset, unsigned char erase = 0x7F);

  // Feeds one byte from the terminal; appends the key bytes it completes
  // (none while a sequence or a character is still incomplete).
  void feed(unsigned char b, std::string& keys);
  // True after an Esc that may still start a sequence: when nothing more
  // arrives soon, it is the Esc key (see finish).
  bool escape_pending() const { return state_ == State::kEscape; }
  // True in the middle of a sequence or a multi-byte character.
  bool in_sequence() const;
  // Input went silent, or ended: a pending Esc becomes the Esc key, an
  // unfinished sequence or character is dropped.
  void finish(std::string& keys);
  void reset();

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxFunction };

  void ground(unsigned char b, std::string& keys);
  void csi(unsigned char b, std::string& keys);
  void ss3(unsigned char b, std::string& keys);
  void end_csi(unsigned char final_byte, std::string& keys);
  void start_sequence(State s);

  Charset charset_;
  unsigned char erase_;
  State state_ = State::kGround;
  Utf8Decoder utf8_;
  std::string params_;  // parameter bytes of the sequence being read
  bool odd_ = false;    // private marker, intermediates or overlong: drop it
};

}  // namespace platform
