#pragma once
// The whole content of a regular file, for reading: read into memory of the
// program's own, so that nothing another process does to the file (cutting
// it short, say) can reach the bytes once they are read.
#include <string>
#include <string_view>

class cTiedostonSisalto {
 public:
  // ok() is false when the file cannot be opened or read, is not a regular
  // file (a folder, a device, a FIFO), or memory for its content cannot be
  // had; virhe() then tells why (an errno value, or EI_TAVALLINEN_TIEDOSTO
  // of storage/file_errors.h).
  explicit cTiedostonSisalto(const std::string& nimi);
  ~cTiedostonSisalto();
  cTiedostonSisalto(const cTiedostonSisalto&) = delete;
  cTiedostonSisalto& operator=(const cTiedostonSisalto&) = delete;

  bool ok() const { return virhe_ == 0; }
  int virhe() const { return virhe_; }
  std::string_view teksti() const { return teksti_; }
  // Gives the memory of the bytes [alku, loppu) back, as far as whole pages
  // lie within them; those bytes must not be read afterwards. May be called
  // on several threads at once.
  void vapauta(std::size_t alku, std::size_t loppu);
  // Gives all the memory back before the end of the object's life;
  // teksti() is empty afterwards.
  void vapauta();

 private:
  // Reads the open file fd, koko bytes long when it was opened, to its end.
  void lue(int fd, std::size_t koko);

  int virhe_ = 0;
  void* muisti_ = nullptr;  // pages of the program's own holding the content
  std::size_t varattu_ = 0;
  std::string_view teksti_;
};
