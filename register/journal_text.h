#pragma once
// The journal's texts for the user, in Finnish (Latin-1).
#include <string>

#include "storage/journal.h"

namespace journal {

// The question at the start (Latin-1, without the answer choices):
// "Edellinen ajo päättyi kesken 25.12.2026 klo 14.02. Tallentamattomia
// muutoksia 7 (5 lisäystä, 1 korjaus, 1 poisto). Palautetaanko ne?", the time
// being the last record's in local time; kinds with no records are left out.
// Empty when the summary has no changes.
std::string question_text(const Summary& summary);
// The records that were dropped, for the user (Latin-1): "Hylättiin 2
// merkintää (1 katkennut loppu, 1 väärä tarkistussumma)."
// Empty when none was dropped.
std::string drops_text(const Drops& drops);

}  // namespace journal
