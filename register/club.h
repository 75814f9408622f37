#pragma once
// The club: its full name, its members (with the capacity the register
// keeps) and the session of its register file.
#include <string>

#include "register/member_table.h"
#include "register/register_session.h"

// The club object. Nothing here writes a file on its own: whoever ends the
// work saves it explicitly (tiedosto().talleta() and the like).
class cVorna {
 public:
  cVorna() : tiedosto_(jasenet_, koko_nimi_) {}
  cVorna(const cVorna&) = delete;
  cVorna& operator=(const cVorna&) = delete;

  // The club's full name, as the register file's first line keeps it.
  const std::string& anna_koko_nimi() const { return koko_nimi_; }
  cJasenet& jasenet() { return jasenet_; }
  const cJasenet& jasenet() const { return jasenet_; }
  cRekisteritiedosto& tiedosto() { return tiedosto_; }
  const cRekisteritiedosto& tiedosto() const { return tiedosto_; }

 private:
  std::string koko_nimi_;
  cJasenet jasenet_;
  cRekisteritiedosto tiedosto_;
};
