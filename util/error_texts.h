#pragma once
// Why a file operation failed, told in Finnish: the reason the system gave
// (an errno value) as a short Latin-1 text for the user, such as
// "ei lukuoikeutta" or "levy on täynnä".
#include "storage/file_errors.h"

// What was being done when the error came: the same errno reads
// differently for a file read and for a file written.
enum class cToimi { kLuku, kKirjoitus };

// The reason for errno virhe (or one of our own, storage/file_errors.h). A value the
// table does not name gives the system's own text.
const char* virheen_syy(int virhe, cToimi toimi);
