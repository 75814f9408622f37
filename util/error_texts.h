#pragma once
// Why a file operation failed, told in Finnish: the reason the system gave
// (an errno value) as a short Latin-1 text for the user, such as
// "ei lukuoikeutta" or "levy on täynnä".

// What was being done when the error came: the same errno reads
// differently for a file read and for a file written.
enum class cToimi { kLuku, kKirjoitus };

// A reason of our own beside the errno values: the name is something other
// than a regular file (a FIFO, a device, a socket).
constexpr int EI_TAVALLINEN_TIEDOSTO = -1;
// And another: a new file cannot be given the group of the file it replaces
// (the user is no member of that group).
constexpr int RYHMAA_EI_VOI_SAILYTTAA = -2;

// The reason for errno virhe (or one of our own above). A value the
// table does not name gives the system's own text.
const char* virheen_syy(int virhe, cToimi toimi);
