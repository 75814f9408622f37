#pragma once
// The unit the money texts of the open register are shown in: "mk", the
// register's own from its first days, or "€" once the register has fee
// settings (register/fee_register.h). The register's session sets it when
// a register is opened and when the fee settings are first given; the
// labels and forms of the member record (model/member.h) ask it.

enum class cRahayksikko { MK, EURO };

// The unit now in use; MK until set.
cRahayksikko rahayksikko();
void aseta_rahayksikko(cRahayksikko yksikko);
// Puts the unit back to MK, for tests.
void palauta_rahayksikko_alkutilaan();
// The unit's text in the program's text: "mk" or the euro byte
// (util/latin1.h latin1::kEuro).
const char* rahayksikon_teksti(cRahayksikko yksikko);
