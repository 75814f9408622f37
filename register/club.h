#pragma once
// The club: its full name, its members (with the capacity the register
// keeps), the session of its register file and the fee ledger kept beside
// the register.
#include <string>

#include "register/fee_register.h"
#include "register/member_table.h"
#include "register/register_session.h"

// The club object. Nothing here writes a file on its own: whoever ends the
// work saves it explicitly (tiedosto().talleta() and the like).
class cVorna {
 public:
  // The fee ledger is a companion of the register file: every save that
  // writes the register writes the ledger after it, beside the file saved.
  cVorna() : tiedosto_(jasenet_, koko_nimi_) {
    tiedosto_.lisaa_kumppani([this](const std::string& polku) { return maksut_.talleta(polku); });
  }
  cVorna(const cVorna&) = delete;
  cVorna& operator=(const cVorna&) = delete;

  // The club's full name, as the register file's first line keeps it.
  const std::string& anna_koko_nimi() const { return koko_nimi_; }
  cJasenet& jasenet() { return jasenet_; }
  const cJasenet& jasenet() const { return jasenet_; }
  cRekisteritiedosto& tiedosto() { return tiedosto_; }
  const cRekisteritiedosto& tiedosto() const { return tiedosto_; }
  // The fee ledger; loaded by whoever opens the register for fee work.
  cMaksut& maksut() { return maksut_; }
  const cMaksut& maksut() const { return maksut_; }

 private:
  std::string koko_nimi_;
  cJasenet jasenet_;
  cRekisteritiedosto tiedosto_;
  cMaksut maksut_;
};
