// Finnish texts for the reasons a file operation fails.
#include "util/error_texts.h"

#include <cerrno>
#include <cstring>

#include "util/latin1.h"

namespace {

// One row: the errno value, its text when reading and when writing.
struct cSyy {
  int virhe;
  const char* luettaessa;
  const char* kirjoitettaessa;
};

const cSyy SYYT[] = {
    {EI_TAVALLINEN_TIEDOSTO, "ei tavallinen tiedosto", "ei tavallinen tiedosto"},
    {RYHMAA_EI_VOI_SAILYTTAA, "ryhmää ei voi säilyttää"_l1, "ryhmää ei voi säilyttää"_l1},
    {EI_LUKKOTIEDOSTO, "ei ohjelman lukkotiedosto", "ei ohjelman lukkotiedosto"},
    {SYMBOLINEN_LINKKI, "symbolinen linkki", "symbolinen linkki"},
    {KANSIO_EI_OTA_TIEDOSTOJA, "kansio ei ota uusia tiedostoja", "kansio ei ota uusia tiedostoja"},
    {EACCES, "ei lukuoikeutta", "ei kirjoitusoikeutta"},
    {EPERM, "ei lukuoikeutta", "ei kirjoitusoikeutta"},
    {ENOENT, "tiedostoa ei ole", "kansiota ei ole"},
    {ENOTDIR, "kansiota ei ole", "kansiota ei ole"},
    {ENOSPC, "levy on täynnä"_l1, "levy on täynnä"_l1},
    {EDQUOT, "levykiintiö on täynnä"_l1, "levykiintiö on täynnä"_l1},
    {EFBIG, "tiedosto on liian suuri", "tiedosto on liian suuri"},
    {ENAMETOOLONG, "nimi on liian pitkä"_l1, "nimi on liian pitkä"_l1},
    {EROFS, "levylle ei voi kirjoittaa", "levylle ei voi kirjoittaa"},
    {EISDIR, "se on kansio", "se on kansio"},
    {ENXIO, "ei tavallinen tiedosto", "ei tavallinen tiedosto"},
    {ELOOP, "liikaa symbolisia linkkejä"_l1, "liikaa symbolisia linkkejä"_l1},
    {EIO, "levyn lukuvirhe", "levyn kirjoitusvirhe"},
    {ENOMEM, "muisti loppui", "muisti loppui"},
    {EMFILE, "liikaa avoimia tiedostoja", "liikaa avoimia tiedostoja"},
    {ENFILE, "liikaa avoimia tiedostoja", "liikaa avoimia tiedostoja"},
    {EBUSY, "tiedosto on varattu", "tiedosto on varattu"},
    {ETXTBSY, "tiedosto on varattu", "tiedosto on varattu"},
    {EXDEV, "eri levyillä"_l1, "eri levyillä"_l1},
};

}  // namespace

const char* virheen_syy(int virhe, cToimi toimi) {
  for (const cSyy& s : SYYT) {
    if (s.virhe == virhe) return toimi == cToimi::kLuku ? s.luettaessa : s.kirjoitettaessa;
  }
  // The program never sets a locale of its own, so this is the C locale's
  // English ASCII, valid Latin-1.
  return std::strerror(virhe);
}
