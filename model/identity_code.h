#pragma once
// Finnish personal identity code (ddmmyyCnnnT) check.
#include <string>

#include "model/field.h"

// Upper-cases and blank-tidies syote, stores it in jono, then checks it:
// the date (century from the sign: '+' 1800, '-' and Y X W V U 1900, A and
// B C D E F 2000; 1900 without a sign), the length (6 or 11), the sign, the
// three digits and the check character, which is corrected in jono when it
// is wrong. With tarkista_samat a valid code answers TT_AINUTKERTAINEN and a
// date-only code TT_VAROITA_SAMASTA instead of TT_OK.
cTarkistusTulos tarkista_hetu(std::string& jono, const char* syote, bool tarkista_samat);
