// The camt reader: notifications and statements of three versions, a batch,
// a reversal, and the files it refuses.
#include "register/camt_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/register/bank_reader_fixture.h"

namespace {

// Runs lue_camt over XML texts held in memory and checks the payments it hands out or the message
// it refuses with. Most texts are an entry wrapped by dokumentti; lue passes them to the shared
// helper, which keeps the result and the payments in document order. Accepted files are checked
// field by field, refused ones by a piece of the message. The line numbers expected in messages
// depend on the line breaks dokumentti writes, so its layout and the tests must change together.
Luettu lue(const std::string& t) { return lue_pankkiteksti_lukijalla(lue_camt, t); }

std::string dokumentti(const std::string& laji, const std::string& versio, const std::string& sisus) {
  const bool stmt = laji == "053";
  const std::string juuri = stmt ? "BkToCstmrStmt" : "BkToCstmrDbtCdtNtfctn";
  const std::string ryhma = stmt ? "Stmt" : "Ntfctn";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt." +
         laji + ".001." + versio + "\">\n<" + juuri + "><GrpHdr><MsgId>1</MsgId></GrpHdr>\n<" + ryhma +
         "><Id>N1</Id><Acct><Id><IBAN>FI2112345600000785</IBAN></Id></Acct>\n" + sisus + "</" + ryhma + "></" +
         juuri + "></Document>\n";
}

// The Finnish bank's credit notification, version .02: one entry, one
// transaction with its own archive id, structured reference and payer.
const std::string kVersio02 = dokumentti("054", "02", R"(<Ntry><NtryRef>1</NtryRef>
<Amt Ccy="EUR">88.16</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts>
<BookgDt><Dt>2017-01-31</Dt></BookgDt><ValDt><Dt>2017-01-30</Dt></ValDt>
<AcctSvcrRef>201701312588CECZ0804</AcctSvcrRef>
<BkTxCd><Domn><Cd>PMNT</Cd><Fmly><Cd>RCDT</Cd><SubFmlyCd>ESCT</SubFmlyCd></Fmly></Domn></BkTxCd>
<NtryDtls><TxDtls><Refs><AcctSvcrRef>201701312588CECZ0805</AcctSvcrRef></Refs>
<AmtDtls><InstdAmt><Amt Ccy="SEK">900.00</Amt></InstdAmt><TxAmt><Amt Ccy="EUR">88.16</Amt></TxAmt></AmtDtls>
<RltdPties><Dbtr><Nm>Mäkelä Örjä</Nm></Dbtr></RltdPties>
<RmtInf><Strd><RfrdDocInf><Nb>00000000000009580521</Nb></RfrdDocInf></Strd>
<Strd><CdtrRefInf><Tp><CdOrPrtry><Cd>SCOR</Cd></CdOrPrtry></Tp><Ref>10016</Ref></CdtrRefInf></Strd></RmtInf>
</TxDtls></NtryDtls></Ntry>
)");

TEST(Camt, Version02NotificationEntry) {
  const Luettu l = lue(kVersio02);
  ASSERT_TRUE(l.tulos.ok) << l.tulos.virhe;
  ASSERT_EQ(l.maksut.size(), 1u);
  const cPankkimaksu& m = l.maksut[0];
  // The transaction carries two amounts, 900.00 SEK as instructed and 88.16 EUR as its own; the
  // payment must take the latter, with its currency.
  EXPECT_EQ(m.senttia, 8816);
  EXPECT_FALSE(m.veloitus);
  EXPECT_FALSE(m.peruutus);
  EXPECT_EQ(m.valuutta, "EUR");
  EXPECT_EQ(m.kirjauspaiva, 20170131);
  EXPECT_EQ(m.arvopaiva, 20170130);
  EXPECT_EQ(m.arkistotunnus, "201701312588CECZ0805");  // the transaction's own
  EXPECT_EQ(m.paikka, 1);
  // The first Strd holds only a document number, so the reader has to go on to the second one to
  // find the creditor reference.
  EXPECT_EQ(m.viite, "10016");
  // The XML is UTF-8 but the payment holds Latin-1: the two bytes of ä become the single byte E4.
  EXPECT_EQ(m.maksaja, "M\xE4kel\xE4 \xD6rj\xE4");
  EXPECT_EQ(m.tili, "FI2112345600000785");
}

TEST(Camt, Version04StatementBatchSharesTheEntryId) {
  // The totals must agree at every level for this file to pass: 30.00 + 30.50 + 40.00 is the
  // batch's 100.5, and with the debit of 10.00 the two entries make 110.50. Amounts with one
  // decimal or none are read too.
  const Luettu l = lue(dokumentti("053", "04", R"(
<TxsSummry><TtlNtries><NbOfNtries>2</NbOfNtries><Sum>110.50</Sum></TtlNtries>
<TtlCdtNtries><NbOfNtries>1</NbOfNtries><Sum>100.5</Sum></TtlCdtNtries>
<TtlDbtNtries><NbOfNtries>1</NbOfNtries><Sum>10</Sum></TtlDbtNtries></TxsSummry>
<Ntry><Amt Ccy="EUR">100.5</Amt><CdtDbtInd>CRDT</CdtDbtInd><Sts>BOOK</Sts>
<BookgDt><DtTm>2026-01-15T10:00:00</DtTm></BookgDt><ValDt><Dt>2026-01-15</Dt></ValDt>
<AcctSvcrRef>ERA1</AcctSvcrRef>
<NtryDtls><Btch><NbOfTxs>3</NbOfTxs></Btch>
<TxDtls><Amt Ccy="EUR">30.00</Amt><RmtInf><Strd><CdtrRefInf><Ref>10016</Ref></CdtrRefInf></Strd></RmtInf></TxDtls>
<TxDtls><Amt Ccy="EUR">30.50</Amt><RmtInf><Ustrd>RF12 10016</Ustrd><Ustrd>13013</Ustrd></RmtInf></TxDtls>
<TxDtls><Amt Ccy="EUR">40.00</Amt><RmtInf><Ustrd>  13013 </Ustrd></RmtInf></TxDtls>
</NtryDtls></Ntry>
<Ntry><Amt Ccy="EUR">10.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><BookgDt><Dt>2026-01-16</Dt></BookgDt>
<AcctSvcrRef>VEL1</AcctSvcrRef></Ntry>
)"));
  ASSERT_TRUE(l.tulos.ok) << l.tulos.virhe;
  ASSERT_EQ(l.maksut.size(), 4u);
  // The batch's transactions have no archive id of their own, so they share the entry's ERA1 and
  // only paikka, counted from 1, tells them apart. Their booking date is the date part of DtTm.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(l.maksut[i].arkistotunnus, "ERA1");
    EXPECT_EQ(l.maksut[i].paikka, i + 1);
    EXPECT_EQ(l.maksut[i].kirjauspaiva, 20260115);
  }
  EXPECT_EQ(l.maksut[0].senttia, 3000);
  EXPECT_EQ(l.maksut[0].viite, "10016");
  EXPECT_EQ(l.maksut[1].senttia, 3050);
  EXPECT_EQ(l.maksut[1].viite, "");  // free text that is no valid reference
  // Free text that does hold a valid reference is handed on with its spaces, not trimmed.
  EXPECT_EQ(l.maksut[2].viite, "  13013 ");
  EXPECT_TRUE(l.maksut[3].veloitus);
  // An entry without NtryDtls still gives one payment. The cents stay positive, as the direction
  // is in veloitus.
  EXPECT_EQ(l.maksut[3].senttia, 1000);
  // This entry has no ValDt, so the value date falls back to the booking date.
  EXPECT_EQ(l.maksut[3].arvopaiva, 20260116);
}

TEST(Camt, Version08ReversalAndOtherCurrency) {
  // Version 08 nests what version 02 has directly: the status code is in Sts/Cd and the payer's
  // name in Dbtr/Pty/Nm.
  const Luettu l = lue(dokumentti("054", "08", R"(
<Ntry><Amt Ccy="EUR">30.00</Amt><CdtDbtInd>DBIT</CdtDbtInd><RvslInd>true</RvslInd>
<Sts><Cd>BOOK</Cd></Sts><BookgDt><Dt>2026-02-01</Dt></BookgDt><AcctSvcrRef>ERA1</AcctSvcrRef>
<NtryDtls><TxDtls><Refs><AcctSvcrRef>TX1</AcctSvcrRef></Refs><Amt Ccy="EUR">30.00</Amt><CdtDbtInd>DBIT</CdtDbtInd>
<RltdPties><Dbtr><Pty><Nm>Kettu Ari</Nm></Pty></Dbtr></RltdPties>
<RmtInf><Strd><CdtrRefInf><Tp><CdOrPrtry><Prtry>QRR</Prtry></CdOrPrtry></Tp><Ref>999</Ref></CdtrRefInf></Strd>
<Strd><CdtrRefInf><Tp><CdOrPrtry><Cd>SCOR</Cd></CdOrPrtry><Issr>ISO</Issr></Tp><Ref>RF9811112</Ref></CdtrRefInf></Strd></RmtInf>
</TxDtls></NtryDtls></Ntry>
<Ntry><Amt Ccy="SEK">300</Amt><CdtDbtInd>CRDT</CdtDbtInd><AcctSvcrRef>SEK1</AcctSvcrRef></Ntry>
)"));
  ASSERT_TRUE(l.tulos.ok) << l.tulos.virhe;
  ASSERT_EQ(l.maksut.size(), 2u);
  // A reversed credit is booked as a debit, so both flags are set; neither one replaces the other.
  EXPECT_TRUE(l.maksut[0].peruutus);
  EXPECT_TRUE(l.maksut[0].veloitus);
  EXPECT_EQ(l.maksut[0].maksaja, "Kettu Ari");
  EXPECT_EQ(l.maksut[0].viite, "RF9811112");  // not the proprietary one
  EXPECT_EQ(l.maksut[0].arkistotunnus, "TX1");
  EXPECT_EQ(l.maksut[1].valuutta, "SEK");
  // Another currency is no fault to the reader, which passes it on in valuutta. An amount without
  // decimals counts as whole units, so 300 becomes 30000.
  EXPECT_EQ(l.maksut[1].senttia, 30000);
}

TEST(Camt, RefusedFiles) {
  // Ntry is left open so that a case can add its details before closing it.
  const std::string entry =
      "<Ntry><Amt Ccy=\"EUR\">30.00</Amt><CdtDbtInd>CRDT</CdtDbtInd><AcctSvcrRef>A</AcctSvcrRef>";
  struct Tapaus {
    std::string teksti;
    const char* sisaltaa;  // the message holds this
  };
  // Each case breaks one rule. A DOCTYPE is refused whatever it declares. The counts and sums
  // disagree with the content: NbOfTxs 2 against one transaction, 20.00 + 5.00 against 30.00, a
  // credit total of 31.00 against 30.00. An amount may have no comma, no sign and no third decimal
  // other than zero, so 30.001 fails while the 30.000 after the loop passes.
  const Tapaus tapaukset[] = {
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE lol [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>\n"
       "<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.054.001.02\">&b;</Document>",
       "DOCTYPE"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE d SYSTEM \"http://example.invalid/x.dtd\">\n<Document/>", "DOCTYPE"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n<Document>&e;</Document>",
       "DOCTYPE"},
      {"<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.054.001.02\">&amp;&e;</Document>", "Rivi 1, sarake"},
      {dokumentti("054", "02", entry + "</Ntry>").substr(0, 250), "XML"},
      {"<Document xmlns=\"urn:iso:std:iso:20022:tech:xsd:camt.054.001.02\">\n<a>\n</b></Document>", "Rivi 3, sarake"},
      {dokumentti("054", "09", entry + "</Ntry>"), "camt.054.001.09"},
      {dokumentti("052", "02", entry + "</Ntry>"), "camt"},
      {"<Html/>", "camt"},
      {dokumentti("054", "02",
                  entry + "<NtryDtls><Btch><NbOfTxs>2</NbOfTxs></Btch><TxDtls><Amt Ccy=\"EUR\">30.00</Amt></TxDtls>"
                          "</NtryDtls></Ntry>"),
       "NbOfTxs"},
      {dokumentti("054", "02",
                  entry + "<NtryDtls><TxDtls><Amt Ccy=\"EUR\">20.00</Amt></TxDtls><TxDtls><Amt Ccy=\"EUR\">5.00</Amt>"
                          "</TxDtls></NtryDtls></Ntry>"),
       "summa"},
      {dokumentti("054", "02",
                  "<TxsSummry><TtlNtries><NbOfNtries>2</NbOfNtries></TtlNtries></TxsSummry>" + entry + "</Ntry>"),
       "NbOfNtries"},
      {dokumentti("054", "02",
                  "<TxsSummry><TtlCdtNtries><Sum>31.00</Sum></TtlCdtNtries></TxsSummry>" + entry + "</Ntry>"),
       "TtlCdtNtries/Sum"},
      {dokumentti("054", "02", "<Ntry><Amt Ccy=\"EUR\">30,00</Amt><AcctSvcrRef>A</AcctSvcrRef></Ntry>"), "30,00"},
      {dokumentti("054", "02", "<Ntry><Amt Ccy=\"EUR\">30.001</Amt><AcctSvcrRef>A</AcctSvcrRef></Ntry>"), "30.001"},
      {dokumentti("054", "02", "<Ntry><Amt Ccy=\"EUR\">-30</Amt><AcctSvcrRef>A</AcctSvcrRef></Ntry>"), "-30"},
      {dokumentti("054", "02", "<Ntry><Amt Ccy=\"EUR\">30</Amt><CdtDbtInd>X</CdtDbtInd></Ntry>"), "CdtDbtInd"},
      {dokumentti("054", "02", "<Ntry><Amt Ccy=\"EUR\">30</Amt></Ntry>"), "arkistointitunnus"},
      {dokumentti("054", "02", "<Ntry><AcctSvcrRef>A</AcctSvcrRef></Ntry>"), "summaa"},
      {"", "XML"},
  };
  for (const Tapaus& t : tapaukset) {
    const Luettu l = lue(t.teksti);
    EXPECT_FALSE(l.tulos.ok) << t.teksti;
    EXPECT_NE(l.tulos.virhe.find(t.sisaltaa), std::string::npos) << l.tulos.virhe << "\n" << t.teksti;
  }
  // A summary that agrees, and trailing zeros beyond the cents, are fine.
  EXPECT_TRUE(lue(dokumentti("054", "02",
                             "<TxsSummry><TtlNtries><NbOfNtries>1</NbOfNtries><Sum>30.000</Sum></TtlNtries>"
                             "</TxsSummry>" + entry + "</Ntry>"))
                  .tulos.ok);
}

TEST(Camt, MalformedXmlGivesLineAndColumn) {
  // Swaps the status element for one whose end tag does not match; the 6 is the length of
  // "</Sts>". No line break is added or lost, so the lines keep their numbers.
  const Luettu l = lue(kVersio02.substr(0, kVersio02.find("<Sts>")) + "<Sts>BOOK</Stx>" +
                       kVersio02.substr(kVersio02.find("</Sts>") + 6));
  EXPECT_FALSE(l.tulos.ok);
  EXPECT_EQ(l.tulos.virhe.rfind("Rivi 6, sarake ", 0), 0u) << l.tulos.virhe;
}

}  // namespace
