// Writes bank payment files for the payment benchmarks: a camt.054
// notification of N entries or a KTL file of N reference payments, each
// paying the fee of member (i mod MEMBERS) + 1 with that member's reference.
//
//   generate_payments camt N PATH [MEMBERS]
//   generate_payments ktl N PATH [MEMBERS]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/reference.h"

namespace {

// A reference zero-filled to 20 digits.
std::string viite20(unsigned long long jasen) {
  std::string v = jasenen_viite(static_cast<long long>(jasen));
  // The reference must be at most 20 characters, since a longer one would wrap the unsigned
  // subtraction to a huge count.
  return std::string(20 - v.size(), '0') + v;
}

// Amounts: 30.00 for most, every seventh 15.50.
long long senttia(unsigned long long i) { return i % 7 == 0 ? 1550 : 3000; }

bool camt(FILE* f, unsigned long long n, unsigned long long jasenia) {
  long long summa = 0;
  // The total stands in the summary ahead of the entries, so it is added up in a pass of its own.
  // senttia depends only on i, so both passes agree: n = 8 gives 2 * 1550 + 6 * 3000 = 21100,
  // written as 211.00.
  for (unsigned long long i = 0; i < n; ++i) summa += senttia(i);
  std::fprintf(f,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.054.001.02\">\n"
               "<BkToCstmrDbtCdtNtfctn><GrpHdr><MsgId>BENCH</MsgId><CreDtTm>2026-01-31T12:00:00</CreDtTm></GrpHdr>\n"
               "<Ntfctn><Id>BENCH1</Id><Acct><Id><IBAN>FI2112345600000785</IBAN></Id></Acct>\n"
               "<TxsSummry><TtlNtries><NbOfNtries>%llu</NbOfNtries><Sum>%lld.%02lld</Sum></TtlNtries></TxsSummry>\n",
               n, summa / 100, summa % 100);
  for (unsigned long long i = 0; i < n; ++i) {
    const long long s = senttia(i);
    // Members are paid in turn: with 3 members, i = 0, 1, 2, 3 gives 1, 2, 3, 1. jasenia must not
    // be zero, which main ensures.
    const unsigned long long jasen = i % jasenia + 1;
    // NtryRef counts from 1, while the serial in both AcctSvcrRef fields is i itself, from 0.
    std::fprintf(f,
                 "<Ntry><NtryRef>%llu</NtryRef><Amt Ccy=\"EUR\">%lld.%02lld</Amt><CdtDbtInd>CRDT</CdtDbtInd>"
                 "<Sts>BOOK</Sts><BookgDt><Dt>2026-01-15</Dt></BookgDt><ValDt><Dt>2026-01-14</Dt></ValDt>"
                 "<AcctSvcrRef>20260115BENCH%08llu</AcctSvcrRef>\n"
                 "<BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>RCDT</Cd><SubFmlyCd>ESCT</SubFmlyCd></Fmly></Domn></BkTxCd>\n"
                 "<NtryDtls><TxDtls><Refs><AcctSvcrRef>20260115BENCH%08llu</AcctSvcrRef></Refs>"
                 "<AmtDtls><TxAmt><Amt Ccy=\"EUR\">%lld.%02lld</Amt></TxAmt></AmtDtls>\n"
                 "<RltdPties><Dbtr><Nm>Maksaja %llu</Nm></Dbtr></RltdPties>\n"
                 "<RmtInf><Strd><CdtrRefInf><Tp><CdOrPrtry><Cd>SCOR</Cd></CdOrPrtry></Tp>"
                 "<Ref>%s</Ref></CdtrRefInf></Strd></RmtInf></TxDtls></NtryDtls></Ntry>\n",
                 i + 1, s / 100, s % 100, i, i, s / 100, s % 100, jasen,
                 jasenen_viite(static_cast<long long>(jasen)).c_str());
  }
  std::fputs("</Ntfctn></BkToCstmrDbtCdtNtfctn></Document>\n", f);
  return true;
}

bool ktl(FILE* f, unsigned long long n, unsigned long long jasenia) {
  // A batch holds at most 999 999 payments (the count field's six digits).
  constexpr unsigned long long kEra = 100000;
  // Each round writes one batch with its own header and sum record: n = 250000 gives batches of
  // 100000, 100000 and 50000. The second condition lets n = 0 through once, for a batch with no
  // payments.
  for (unsigned long long alku = 0; alku < n || (n == 0 && alku == 0); alku += kEra) {
    std::fprintf(f, "%-90s\r\n", "02601311200121234567891");
    long long summa = 0, lkm = 0;
    for (unsigned long long i = alku; i < n && i < alku + kEra; ++i, ++lkm) {
      const long long s = senttia(i);
      summa += s;
      char arkisto[17];
      // Nine fixed characters and seven digits fill the field's 16; the remainder keeps larger
      // serials from widening it, so the values repeat after ten million payments.
      std::snprintf(arkisto, sizeof arkisto, "2601BENCH%07llu", i % 10000000);
      char nimi[13];
      // The name shows just the last four digits of the member number (12345 becomes 2345); the
      // reference below carries the whole number.
      std::snprintf(nimi, sizeof nimi, "MAKSAJA %-4llu", (i % jasenia + 1) % 10000);
      // The field widths add up to 90 characters before the line end: 1 + 14 + 6 + 6 + 16 + 20 +
      // 12 + 2 + 10 + 3.
      std::fprintf(f, "3%s%s%s%s%s%-12s1A%010lld0A \r\n", "12345600000785", "260115", "260114", arkisto,
                   viite20(i % jasenia + 1).c_str(), nimi, s);
    }
    char summat[91];
    // A full batch sums to less than 300 000 000 cents, which fits the eleven digits.
    std::snprintf(summat, sizeof summat, "9%06lld%011lld%06d%011d%06d%011d", lkm, summa, 0, 0, 0, 0);
    std::fprintf(f, "%-90s\r\n", summat);
    if (n == 0) break;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5 || (std::strcmp(argv[1], "camt") != 0 && std::strcmp(argv[1], "ktl") != 0)) {
    std::fprintf(stderr, "usage: %s camt|ktl N PATH [MEMBERS]\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  const unsigned long long n = std::strtoull(argv[2], &end, 10);
  // By default every payment has its own member; 1 stands in for a zero count to keep the divisor
  // valid.
  unsigned long long jasenia = n ? n : 1;
  // An empty argument also leaves end at a terminator, so it needs its own test.
  if (*argv[2] == '\0' || *end != '\0') {
    std::fprintf(stderr, "not a count: %s\n", argv[2]);
    return 2;
  }
  if (argc == 5) {
    jasenia = std::strtoull(argv[4], &end, 10);
    if (*argv[4] == '\0' || *end != '\0' || jasenia == 0) {
      std::fprintf(stderr, "not a member count: %s\n", argv[4]);
      return 2;
    }
  }
  FILE* f = std::fopen(argv[3], "wb");
  if (!f) {
    std::perror(argv[3]);
    return 1;
  }
  // The buffer is static because the stream uses it until fclose, and a megabyte is a lot for the
  // stack.
  static char puskuri[1 << 20];
  std::setvbuf(f, puskuri, _IOFBF, sizeof puskuri);
  const bool ok = std::strcmp(argv[1], "camt") == 0 ? camt(f, n, jasenia) : ktl(f, n, jasenia);
  // fclose comes first so that it runs whatever ok says; it flushes the buffered rest, so a full
  // disk may show up only here.
  if (std::fclose(f) != 0 || !ok) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
