#pragma once
// Latin-1 text written to a file descriptor (standard output or standard
// error) in the terminal's character set, the one the locale names, through
// the console layer's character-set detection and encoder: a text printed
// this way reads as the same text on the program's screens does.
#include <string>
#include <string_view>

#include "platform/charset.h"

class cPaatekirjoitin {
 public:
  // The character set is looked up once, here.
  explicit cPaatekirjoitin(int fd);
  // Writes out what is still buffered.
  ~cPaatekirjoitin();
  cPaatekirjoitin(const cPaatekirjoitin&) = delete;
  cPaatekirjoitin& operator=(const cPaatekirjoitin&) = delete;

  // Appends latin1 converted to the terminal's set to ulos, as the console
  // shows it (the Finnish letters to the code page the encoder reads, every
  // other byte as it stands); control characters other than the line end
  // show as their glyphs. May be called on several threads at once.
  void muunna(std::string_view latin1, std::string& ulos) const;
  // Converts and buffers latin1; writes out once much has gathered. False
  // once any write has failed.
  bool kirjoita(std::string_view latin1);
  // Writes text already converted with muunna (buffered the same way).
  bool kirjoita_muunnettu(std::string_view teksti);
  // Writes out the buffer; false once any write has failed.
  bool laheta_puskuri();

 private:
  int fd_;
  platform::OutputEncoder encoder_;
  std::string puskuri_;
  bool virhe_ = false;
};

// Writes all of teksti to fd as it stands (again after an interrupting
// signal); false when a write fails.
bool kirjoita_kaikki(int fd, std::string_view teksti);
