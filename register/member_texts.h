#pragma once
// Members written out as text: the save, the CSV export and both listings
// make each member's text on several threads, a round of members at a
// time, while the round before is written.
#include <cstddef>
#include <functional>
#include <string>

// Appends the text of member i to a text; called on several threads at
// once, for the members of a round in order within each thread's run.
using cJasenenTeksti = std::function<void(std::size_t, std::string&)>;
// Writes one piece of the text; false stops the writing.
using cTekstinKirjoitus = std::function<bool(const std::string&)>;

// Makes the texts of the members [0, n) with lisaa and hands them to
// kirjoita in member order, on the calling thread, in pieces that each
// hold the texts of consecutive members. False (and no more pieces) once
// kirjoita returned false. std::bad_alloc, after the pieces before it were
// written, when memory for a round ran out.
bool kirjoita_jasenet(std::size_t n, const cJasenenTeksti& lisaa,
                      const cTekstinKirjoitus& kirjoita);
