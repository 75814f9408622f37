#pragma once
// Reasons of our own for a failed file operation, given beside the errno
// values (negative, so that they never meet one). util/error_texts.h tells
// them, like the errno values, in Finnish.

// The name is something other than a regular file (a FIFO, a device, a
// socket).
constexpr int EI_TAVALLINEN_TIEDOSTO = -1;
// A new file cannot be given the group of the file it replaces (the user is
// no member of that group).
constexpr int RYHMAA_EI_VOI_SAILYTTAA = -2;
// A file at a lock file's name that this program did not make: more than
// one name, larger than a lock file's text, or a text other than "pid
// host".
constexpr int EI_LUKKOTIEDOSTO = -3;
// A symbolic link where the program makes a file of its own and never
// follows one (a lock file).
constexpr int SYMBOLINEN_LINKKI = -4;
// A folder that stands but takes no new files (such as one of /proc).
constexpr int KANSIO_EI_OTA_TIEDOSTOJA = -5;
