#pragma once
// The whole content of a file, for reading: a regular file is mapped into
// memory (no copy of its bytes is made), anything else is read.
#include <string>
#include <string_view>

class cTiedostonSisalto {
 public:
  // ok() is false when the file cannot be opened or read, or is a folder.
  explicit cTiedostonSisalto(const std::string& nimi);
  ~cTiedostonSisalto();
  cTiedostonSisalto(const cTiedostonSisalto&) = delete;
  cTiedostonSisalto& operator=(const cTiedostonSisalto&) = delete;

  bool ok() const { return ok_; }
  std::string_view teksti() const { return teksti_; }
  // Gives the memory of the bytes [alku, loppu) back, as far as whole pages
  // lie within them; those bytes must not be read afterwards. May be called
  // on several threads at once. Read content is kept.
  void vapauta(std::size_t alku, std::size_t loppu);
  // Gives all the memory back before the end of the object's life;
  // teksti() is empty afterwards.
  void vapauta();

 private:
  bool ok_ = false;
  void* kartta_ = nullptr;  // the mapping, when there is one
  std::size_t kartan_koko_ = 0;
  std::string luettu_;  // the content when it was read instead
  std::string_view teksti_;
};
