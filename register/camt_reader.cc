// The camt reader: libxml2's streaming reader, a stack of the open
// elements' local names, and tables of the paths whose text is wanted.
#include "register/camt_reader.h"

#include <libxml/xmlreader.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "model/money.h"
#include "model/reference.h"
#include "util/encoding.h"
#include "util/latin1.h"

namespace {

// The local names the reader knows; every other is MUU.
enum cNimi : unsigned char {
  // MUU must stay first: its value 0 is what fills the unused places of a cPolku, and etsi relies
  // on that to tell where a path ends.
  MUU, DOCUMENT, NTFCTN_JUURI, STMT_JUURI, NTFCTN, STMT, ACCT, ID, IBAN, NTRY, AMT, CDTDBTIND,
  RVSLIND, BOOKGDT, VALDT, DT, DTTM, ACCTSVCRREF, NTRYDTLS, BTCH, NBOFTXS, TXDTLS, REFS, AMTDTLS,
  TXAMT, RMTINF, STRD, CDTRREFINF, REF, TP, CDORPRTRY, PRTRY, USTRD, RLTDPTIES, DBTR, PTY, NM,
  TXSSUMMRY, TTLNTRIES, TTLCDTNTRIES, TTLDBTNTRIES, NBOFNTRIES, SUM,
};

struct cNimenKoodi {
  const char* nimi;
  cNimi koodi;
};
constexpr cNimenKoodi kNimet[] = {
    {"Document", DOCUMENT}, {"BkToCstmrDbtCdtNtfctn", NTFCTN_JUURI}, {"BkToCstmrStmt", STMT_JUURI},
    {"Ntfctn", NTFCTN}, {"Stmt", STMT}, {"Acct", ACCT}, {"Id", ID}, {"IBAN", IBAN}, {"Ntry", NTRY},
    {"Amt", AMT}, {"CdtDbtInd", CDTDBTIND}, {"RvslInd", RVSLIND}, {"BookgDt", BOOKGDT},
    {"ValDt", VALDT}, {"Dt", DT}, {"DtTm", DTTM}, {"AcctSvcrRef", ACCTSVCRREF},
    {"NtryDtls", NTRYDTLS}, {"Btch", BTCH}, {"NbOfTxs", NBOFTXS}, {"TxDtls", TXDTLS},
    {"Refs", REFS}, {"AmtDtls", AMTDTLS}, {"TxAmt", TXAMT}, {"RmtInf", RMTINF}, {"Strd", STRD},
    {"CdtrRefInf", CDTRREFINF}, {"Ref", REF}, {"Tp", TP}, {"CdOrPrtry", CDORPRTRY},
    {"Prtry", PRTRY}, {"Ustrd", USTRD}, {"RltdPties", RLTDPTIES}, {"Dbtr", DBTR}, {"Pty", PTY},
    {"Nm", NM}, {"TxsSummry", TXSSUMMRY}, {"TtlNtries", TTLNTRIES},
    {"TtlCdtNtries", TTLCDTNTRIES}, {"TtlDbtNtries", TTLDBTNTRIES}, {"NbOfNtries", NBOFNTRIES},
    {"Sum", SUM},
};

// What a wanted text is.
enum cKohde : unsigned char {
  // The E_ targets are reached through kEntrynPolut, the T_ ones through kTapahtumanPolut and the
  // R_ ones through kRyhmanPolut. A new target needs a path in one of these tables and a case in
  // teksti.
  E_SUMMA, E_SUUNTA, E_PERUUTUS, E_KIRJAUS, E_ARVO, E_ARKISTO, E_ERAN_KOKO,
  T_ARKISTO, T_TXAMT, T_AMT, T_SUUNTA, T_VIITE, T_VAPAA, T_MAKSAJA,
  R_TILI, R_KAIKKI_LKM, R_KAIKKI_SUMMA, R_HYVITYS_LKM, R_HYVITYS_SUMMA, R_VELOITUS_LKM,
  R_VELOITUS_SUMMA, EI_MIKAAN,
};

// A path below an entry (Ntry), a transaction (TxDtls) or a notification or
// statement, and what its text is.
struct cPolku {
  // The names from the outermost inwards, not counting the element the path starts from. Places
  // after the last name are MUU, so {BOOKGDT, DT} is stored as BOOKGDT, DT, MUU, MUU, MUU.
  cNimi osat[5];
  cKohde kohde;
};
// A date may be given as Dt or as DtTm; both lead to the same target, and paiva reads the first
// ten characters of either.
constexpr cPolku kEntrynPolut[] = {
    {{AMT}, E_SUMMA}, {{CDTDBTIND}, E_SUUNTA}, {{RVSLIND}, E_PERUUTUS},
    {{BOOKGDT, DT}, E_KIRJAUS}, {{BOOKGDT, DTTM}, E_KIRJAUS}, {{VALDT, DT}, E_ARVO},
    {{VALDT, DTTM}, E_ARVO}, {{ACCTSVCRREF}, E_ARKISTO}, {{NTRYDTLS, BTCH, NBOFTXS}, E_ERAN_KOKO},
};
// The debtor's name is found both directly under Dbtr and one level deeper under Pty, as the two
// layouts occur in different versions of the message.
constexpr cPolku kTapahtumanPolut[] = {
    {{REFS, ACCTSVCRREF}, T_ARKISTO}, {{AMTDTLS, TXAMT, AMT}, T_TXAMT}, {{AMT}, T_AMT},
    {{CDTDBTIND}, T_SUUNTA}, {{RMTINF, STRD, CDTRREFINF, REF}, T_VIITE},
    {{RMTINF, USTRD}, T_VAPAA}, {{RLTDPTIES, DBTR, NM}, T_MAKSAJA},
    {{RLTDPTIES, DBTR, PTY, NM}, T_MAKSAJA},
};
constexpr cPolku kRyhmanPolut[] = {
    {{ACCT, ID, IBAN}, R_TILI},
    {{TXSSUMMRY, TTLNTRIES, NBOFNTRIES}, R_KAIKKI_LKM}, {{TXSSUMMRY, TTLNTRIES, SUM}, R_KAIKKI_SUMMA},
    {{TXSSUMMRY, TTLCDTNTRIES, NBOFNTRIES}, R_HYVITYS_LKM},
    {{TXSSUMMRY, TTLCDTNTRIES, SUM}, R_HYVITYS_SUMMA},
    {{TXSSUMMRY, TTLDBTNTRIES, NBOFNTRIES}, R_VELOITUS_LKM},
    {{TXSSUMMRY, TTLDBTNTRIES, SUM}, R_VELOITUS_SUMMA},
};

// The namespace of a known version: ...camt.053.001.02 to ...camt.054.001.08.
bool tunnettu_nimiavaruus(const char* ns) {
  static constexpr const char kAlku[] = "urn:iso:std:iso:20022:tech:xsd:camt.05";
  if (!ns || std::strncmp(ns, kAlku, sizeof kAlku - 1) != 0) return false;
  const char* p = ns + sizeof kAlku - 1;  // "3.001.02"
  // For "3.001.02", p[0] is '3', the six characters from p + 1 are ".001.0", p[7] is '2' and p[8]
  // is the end. A shorter string fails at an earlier test, so nothing past its end is read.
  return (p[0] == '3' || p[0] == '4') && std::strncmp(p + 1, ".001.0", 6) == 0 && p[7] >= '2' &&
         p[7] <= '8' && p[8] == '\0';
}

// An XML decimal amount in cents: digits, optionally a point and at most two
// decimals (more only when they are zeros).
std::optional<std::int64_t> desimaali(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  // Zeros beyond the second decimal are dropped, and a point with nothing after it goes too:
  // "12.5000" becomes "12.50" and "12." becomes "12". "12.345" is left as it is.
  const std::size_t piste = s.find('.');
  if (piste != std::string_view::npos) {
    while (s.size() > piste + 3 && s.back() == '0') s.remove_suffix(1);
    if (s.size() == piste + 1) s.remove_suffix(1);
  }
  // Signs, commas and inner blanks are refused here, before lue_rahasumma sees the text. An amount
  // is therefore unsigned, and the direction comes from CdtDbtInd alone.
  for (char c : s)
    if ((c < '0' || c > '9') && c != '.') return std::nullopt;
  return lue_rahasumma(s);
}

// A date YYYY-MM-DD (a DtTm's date part) as YYYYMMDD; 0 otherwise.
int paiva(std::string_view s) {
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return 0;
  int p = 0;
  // The positions skip the two hyphens, so "2024-02-15T10:00:00" gives 20240215. Its month is
  // 20240215 / 100 % 100 = 2 and its day 20240215 % 100 = 15.
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (s[i] < '0' || s[i] > '9') return 0;
    p = p * 10 + (s[i] - '0');
  }
  const int kk = p / 100 % 100, pv = p % 100;
  return kk >= 1 && kk <= 12 && pv >= 1 && pv <= 31 ? p : 0;
}

bool luku(std::string_view s, std::int64_t& n) {
  // Fifteen digits always fit in 64 bits, so the loop cannot overflow. On a refusal n may already
  // have been changed, and the callers then stop reading.
  if (s.empty() || s.size() > 15) return false;
  n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return true;
}

struct cLukijanPoisto {
  void operator()(xmlTextReader* r) const { xmlFreeTextReader(r); }
};
using cLukijaOsoitin = std::unique_ptr<xmlTextReader, cLukijanPoisto>;

// The first error libxml2 reports, with its place.
struct cXmlVirhe {
  bool on = false;
  int rivi = 0, sarake = 0;
  std::string viesti;
};

// Called by libxml2 while it parses; arg is the cXmlVirhe given when the handler was set. Warnings
// are ignored and only the first error is kept, since later ones are often its consequences.
// libxml2 gives the column in int2.
void ota_virhe(void* arg, xmlErrorPtr virhe) {
  auto* v = static_cast<cXmlVirhe*>(arg);
  if (v->on || !virhe || virhe->level < XML_ERR_ERROR) return;
  v->on = true;
  v->rivi = virhe->line;
  v->sarake = virhe->int2;
  v->viesti = virhe->message ? virhe->message : "";
  while (!v->viesti.empty() && (v->viesti.back() == '\n' || v->viesti.back() == ' ')) v->viesti.pop_back();
}

// The totals of a notification or statement: those the file states (-1
// when not stated) and those read.
struct cYhteenveto {
  // Indices 0 and 1 are the count and sum of all entries, 2 and 3 of credits, 4 and 5 of debits.
  // -1 cannot be mistaken for a stated value, as neither luku nor desimaali accepts a minus.
  std::int64_t ilmoitettu[6];
  std::int64_t luettu[6];
  void alusta() {
    for (auto& n : ilmoitettu) n = -1;
    for (auto& n : luettu) n = 0;
  }
};

// Walks the document once, node by node. A start tag pushes its name on pino_ and chooses kohde_,
// text gathers in teksti_, and an end tag stores the text and closes whatever entry, transaction
// or group ends there. A payment is handed over as soon as its element closes, so payments already
// delivered are not taken back when a later fault stops the reading. One object reads one
// document.
class cCamtLukija {
 public:
  // Neither the reader nor the receiver is owned; both must outlive this object.
  cCamtLukija(xmlTextReader* r, const cMaksunVastaanotin& v) : r_(r), vastaanotin_(v) {
    for (const cNimenKoodi& n : kNimet) nimet_.emplace_back(n.nimi, n.koodi);
  }

  cLuentatulos lue() {
    // Set before the first read, so that an error at the very start of the document is caught as
    // well.
    xmlTextReaderSetStructuredErrorHandler(r_, ota_virhe, &xml_virhe_);
    int tila = xmlTextReaderRead(r_);
    while (tila == 1) {
      bool ohita = false;
      // When solmu returns false, the refusal and its message are already in tulos_.
      if (!solmu(ohita)) return tulos_;
      // An element of no interest is passed over with all it holds.
      tila = ohita ? xmlTextReaderNext(r_) : xmlTextReaderRead(r_);
    }
    // A reported error counts even if the reader got to the end. The place stored with the error
    // is preferred to the reader's current position.
    if (tila < 0 || xml_virhe_.on) {
      if (xml_virhe_.on)
        return virhe_kohdassa(xml_virhe_.rivi, xml_virhe_.sarake,
                              ("XML on virheellistä: "_l1 + xml_virhe_.viesti).c_str());
      return virhe("XML on virheellistä"_l1);
    }
    if (!juuri_) return virhe("tiedostossa ei ole XML-elementtejä"_l1);
    return tulos_;
  }

 private:
  cLuentatulos virhe_kohdassa(int rivi, int sarake, const char* syy) {
    tulos_.ok = false;
    tulos_.virhe = "Rivi "_l1 + std::to_string(rivi) + ", sarake " + std::to_string(sarake) + ": " + syy;
    return tulos_;
  }
  cLuentatulos virhe(const char* syy) {
    return virhe_kohdassa(xmlTextReaderGetParserLineNumber(r_), xmlTextReaderGetParserColumnNumber(r_), syy);
  }
  // Returns false so that a handler can refuse and leave in one statement; the false travels up
  // through solmu and ends the loop in lue.
  bool hylkaa(const char* syy) {
    virhe(syy);
    return false;
  }
  // A refusal of the whole file: where the parser happens to be is no help.
  bool hylkaa_tiedosto(const char* syy) {
    tulos_.ok = false;
    tulos_.virhe = syy;
    return false;
  }

  cNimi koodi(const xmlChar* nimi) {
    // The names are the reader's interned strings: a name seen once is
    // known by its address afterwards, first from a small table indexed by
    // the address, then from the map.
    const std::size_t paikka = (reinterpret_cast<std::uintptr_t>(nimi) >> 3) % kValimuisti;
    if (valimuisti_[paikka].nimi == nimi) return valimuisti_[paikka].koodi;
    cNimi k = MUU;
    if (auto it = tunnetut_.find(nimi); it != tunnetut_.end()) {
      k = it->second;
    } else {
      // The text comparison runs once for each distinct name in the document. Unknown names are
      // stored too, as MUU, so they are not searched for again.
      for (const auto& [teksti, kk] : nimet_)
        if (teksti == reinterpret_cast<const char*>(nimi)) k = kk;
      tunnetut_.emplace(nimi, k);
    }
    valimuisti_[paikka] = {nimi, k};
    return k;
  }

  // Handles the reader's current node; ohita is set for an element whose
  // content is of no interest (no wanted path passes through an unknown
  // name), so that it is passed over without being opened.
  bool solmu(bool& ohita) {
    switch (xmlTextReaderNodeType(r_)) {
      case XML_READER_TYPE_ELEMENT: {
        const cNimi k = koodi(xmlTextReaderConstLocalName(r_));
        // Unknown elements never reach pino_, which keeps MUU free to mark the end of a path. The
        // root is the exception and goes on to alkaa, which refuses it with a message.
        if (k == MUU && juuri_) {
          // A wanted element that holds an unknown child gives up its text, so a value with
          // foreign markup inside is not stored.
          kohde_ = EI_MIKAAN;
          ohita = !xmlTextReaderIsEmptyElement(r_);
          return true;
        }
        if (!alkaa(k)) return false;
        // libxml2 reports no end tag for an element written as <X/>, so it is closed here. Without
        // this its name would stay on pino_ and every depth after it would be wrong.
        if (xmlTextReaderIsEmptyElement(r_)) return paattyy();
        return true;
      }
      case XML_READER_TYPE_END_ELEMENT:
        return paattyy();
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
        // One element's text may come in several nodes, for instance text followed by CDATA, so
        // the pieces are appended. The limit is checked after each piece, and text without a
        // target is not gathered at all.
        if (kohde_ != EI_MIKAAN) {
          const xmlChar* arvo = xmlTextReaderConstValue(r_);
          if (arvo) teksti_ += reinterpret_cast<const char*>(arvo);
          if (teksti_.size() > 4096) return hylkaa("liian pitkä elementin teksti"_l1);
        }
        return true;
      case XML_READER_TYPE_DOCUMENT_TYPE:
        return hylkaa_tiedosto("Tiedostossa on DOCTYPE-määrittely; sellaista tiedostoa ei lueta"_l1);
      case XML_READER_TYPE_ENTITY_REFERENCE:
      case XML_READER_TYPE_ENTITY:
        return hylkaa_tiedosto("Tiedostossa on entiteettiviittaus; sellaista tiedostoa ei lueta"_l1);
      default:
        return true;
    }
  }

  // The target of the open path below the element at syvyys, in polut.
  template <std::size_t N>
  cKohde etsi(std::size_t syvyys, const cPolku (&polut)[N]) const {
    // The number of open names below the starting element. With Ntry at depth 3 and BookgDt and Dt
    // open below it, pino_ holds 6 names and n is 6 - 3 - 1 = 2.
    const std::size_t n = pino_.size() - syvyys - 1;
    if (n == 0 || n > 5) return EI_MIKAAN;
    for (const cPolku& p : polut) {
      bool sama = true;
      // All five places are compared: the first n with the open names, the rest with MUU. Without
      // the second part {AMTDTLS, TXAMT} would already match the path {AMTDTLS, TXAMT, AMT}.
      for (std::size_t i = 0; i < 5 && sama; ++i)
        sama = i < n ? p.osat[i] == pino_[syvyys + 1 + i] : p.osat[i] == MUU;
      if (sama) return p.kohde;
    }
    return EI_MIKAAN;
  }

  // Opens an element. The name is pushed before anything else is decided, as etsi counts it as
  // part of the path. The tests then go from the innermost open level outwards, so an Amt inside a
  // transaction is looked up among the transaction's paths and not the entry's.
  bool alkaa(cNimi k) {
    if (!juuri_) {
      juuri_ = true;
      if (k != DOCUMENT) return hylkaa("tiedosto ei ole camt.053- eikä camt.054-tiedosto"_l1);
      const xmlChar* ns = xmlTextReaderConstNamespaceUri(r_);
      if (!tunnettu_nimiavaruus(reinterpret_cast<const char*>(ns)))
        return hylkaa(("tuntematon camt-versio "_l1 + std::string(ns ? reinterpret_cast<const char*>(ns) : "")).c_str());
    }
    if (pino_.size() > 64) return hylkaa("elementit ovat liian syvällä"_l1);
    pino_.push_back(k);
    const std::size_t syvyys = pino_.size() - 1;
    // Opening a child ends the collection for its parent, so only an element without known
    // children keeps its target until its end tag.
    kohde_ = EI_MIKAAN;
    teksti_.clear();
    // Depth 2 is directly below the message element, as in Document, BkToCstmrStmt, Stmt. An entry
    // is then at depth 3 and its transactions at depth 5, so 0 is free to mean that none is open.
    if ((k == NTFCTN || k == STMT) && syvyys == 2) {
      ryhma_ = syvyys;
      yht_.alusta();
      tili_.clear();
    } else if (k == NTRY && ryhma_ && syvyys == ryhma_ + 1) {
      entry_ = syvyys;
      aloita_entry();
    } else if (k == TXDTLS && entry_ && syvyys == entry_ + 2 && pino_[entry_ + 1] == NTRYDTLS) {
      tx_ = syvyys;
      aloita_tx();
    } else if (tx_) {
      kohde_ = etsi(tx_, kTapahtumanPolut);
      // The mark belongs to one CdtrRefInf, and is cleared when the next one begins so that a
      // proprietary type does not rule out a later reference.
      if (k == CDTRREFINF) viite_muu_ = false;
      // Takes effect on a Ref that comes after the type within the same CdtrRefInf; T_VIITE then
      // passes that reference over.
      if (k == PRTRY && pino_.size() >= 3 && pino_[pino_.size() - 2] == CDORPRTRY) viite_muu_ = true;
    } else if (entry_) {
      kohde_ = etsi(entry_, kEntrynPolut);
    } else if (ryhma_) {
      kohde_ = etsi(ryhma_, kRyhmanPolut);
    }
    // The currency is an attribute, so it has to be read while the reader is still at the start
    // tag; by the end tag only the text is at hand.
    if (kohde_ == E_SUMMA) valuutta(e_valuutta_);
    if (kohde_ == T_TXAMT) valuutta(t_valuutta_txamt_);
    if (kohde_ == T_AMT) valuutta(t_valuutta_amt_);
    return true;
  }

  void valuutta(std::string& kohde) {
    // libxml2 returns a copy that must be released with xmlFree, or null when the attribute is
    // missing, which gives an empty string.
    xmlChar* ccy = xmlTextReaderGetAttribute(r_, BAD_CAST "Ccy");
    kohde = ccy ? reinterpret_cast<const char*>(ccy) : "";
    xmlFree(ccy);
  }

  void aloita_entry() {
    // -1 marks an amount or a batch size that has not been given, so a real 0 can be told from a
    // missing value. A date uses 0 for the same purpose.
    e_summa_ = -1;
    e_veloitus_ = e_peruutus_ = false;
    e_kirjaus_ = e_arvo_ = 0;
    e_arkisto_.clear();
    e_eran_koko_ = -1;
    txt_ = 0;
    tx_summa_ = 0;
    tx_summat_ok_ = true;
  }

  void aloita_tx() {
    t_arkisto_.clear();
    t_txamt_ = t_amt_ = -1;
    t_suunta_ = -1;
    t_viite_.clear();
    t_vapaa_.clear();
    t_maksaja_.clear();
    viite_muu_ = false;
    t_viite_loytyi_ = false;
  }

  // Stores the text gathered for one target. The small functions below write the value only when
  // it can be read, and otherwise leave the message in tulos_ and return false.
  bool teksti(cKohde kohde) {
    const std::string& s = teksti_;
    auto summa = [&](std::int64_t& kohde_summa) {
      const auto d = desimaali(s);
      if (!d) return hylkaa(("summa ei ole rahamäärä: "_l1 + s).c_str());
      kohde_summa = *d;
      return true;
    };
    auto lkm = [&](std::int64_t& n) {
      if (!luku(s, n)) return hylkaa(("lukumäärä ei ole luku: "_l1 + s).c_str());
      return true;
    };
    auto suunta = [&](bool& veloitus) {
      if (s != "CRDT" && s != "DBIT") return hylkaa(("CdtDbtInd ei ole CRDT eikä DBIT: "_l1 + s).c_str());
      veloitus = s == "DBIT";
      return true;
    };
    switch (kohde) {
      case E_SUMMA: return summa(e_summa_);
      case E_SUUNTA: return suunta(e_veloitus_);
      case E_PERUUTUS:
        if (s != "true" && s != "false" && s != "1" && s != "0")
          return hylkaa(("RvslInd ei ole true eikä false: "_l1 + s).c_str());
        e_peruutus_ = s == "true" || s == "1";
        return true;
      case E_KIRJAUS:
      case E_ARVO: {
        const int p = paiva(s);
        if (!p) return hylkaa(("virheellinen päivämäärä: "_l1 + s).c_str());
        (kohde == E_KIRJAUS ? e_kirjaus_ : e_arvo_) = p;
        return true;
      }
      case E_ARKISTO: e_arkisto_ = s; return true;
      case E_ERAN_KOKO: return lkm(e_eran_koko_);
      case T_ARKISTO: t_arkisto_ = s; return true;
      case T_TXAMT: return summa(t_txamt_);
      case T_AMT: return summa(t_amt_);
      case T_SUUNTA: {
        bool v;
        if (!suunta(v)) return false;
        // Three states: -1 when the transaction gives no direction, 0 for CRDT and 1 for DBIT.
        // tx_loppuu replaces -1 with the entry's direction.
        t_suunta_ = v;
        return true;
      }
      case T_VIITE:
        // The first reference that does not have a proprietary type is kept; later ones in the
        // same transaction do not replace it.
        if (!viite_muu_ && !t_viite_loytyi_) {
          t_viite_ = s;
          t_viite_loytyi_ = true;
        }
        return true;
      // Only the first non-empty Ustrd is kept, so the parts of a longer message are not joined.
      case T_VAPAA: if (t_vapaa_.empty()) t_vapaa_ = s; return true;
      case T_MAKSAJA: t_maksaja_ = s; return true;
      case R_TILI: tili_ = iban_koneelle(s); return true;
      case R_KAIKKI_LKM: return lkm(yht_.ilmoitettu[0]);
      case R_KAIKKI_SUMMA: return summa(yht_.ilmoitettu[1]);
      case R_HYVITYS_LKM: return lkm(yht_.ilmoitettu[2]);
      case R_HYVITYS_SUMMA: return summa(yht_.ilmoitettu[3]);
      case R_VELOITUS_LKM: return lkm(yht_.ilmoitettu[4]);
      case R_VELOITUS_SUMMA: return summa(yht_.ilmoitettu[5]);
      case EI_MIKAAN: return true;
    }
    return true;
  }

  // Runs for end tags and for empty elements alike. The text is stored first, because closing a
  // transaction, an entry or a group uses the values gathered inside it.
  bool paattyy() {
    if (pino_.empty()) return true;
    const std::size_t syvyys = pino_.size() - 1;
    if (kohde_ != EI_MIKAAN) {
      const cKohde k = kohde_;
      // Cleared at once, so that the blanks between this end tag and the next tag are not
      // gathered.
      kohde_ = EI_MIKAAN;
      if (!teksti(k)) return false;
    }
    bool ok = true;
    // The second test is needed because 0 means none open: when Document closes at depth 0, tx_ is
    // also 0, and without it a transaction would be closed that never began.
    if (syvyys == tx_ && tx_) {
      ok = tx_loppuu();
      tx_ = 0;
    } else if (syvyys == entry_ && entry_) {
      ok = entry_loppuu();
      entry_ = 0;
    } else if (syvyys == ryhma_ && ryhma_) {
      ok = ryhma_loppuu();
      ryhma_ = 0;
    }
    pino_.pop_back();
    return ok;
  }

  // The payment of a transaction or of an entry without transactions.
  void anna(std::int64_t summa, const std::string& ccy, bool veloitus, const std::string& arkisto,
            int paikka, const std::string& viite, const std::string& vapaa, const std::string& maksaja) {
    // m_ is reused for all payments, so each field has to be set or cleared here, or it would
    // carry over from the previous payment.
    m_.senttia = summa;
    m_.veloitus = veloitus;
    m_.peruutus = e_peruutus_;
    m_.valuutta = ccy.empty() ? e_valuutta_ : ccy;
    m_.arkistotunnus = arkisto;
    m_.paikka = paikka;
    m_.kirjauspaiva = e_kirjaus_;
    // Without a value date the booking date stands in for it; if neither is given, both stay 0.
    m_.arvopaiva = e_arvo_ ? e_arvo_ : e_kirjaus_;
    m_.tili = tili_;
    // Some payers put the reference in the free text: it counts when it
    // is nothing but a valid reference.
    if (!viite.empty()) {
      m_.viite = viite;
    } else if (viite_kelpaa(vapaa) || rf_kelpaa(vapaa)) {
      m_.viite = vapaa;
    } else {
      m_.viite.clear();
    }
    m_.maksaja.clear();
    encoding::append_program_text(maksaja, true, m_.maksaja);
    m_.rivi = xmlTextReaderGetParserLineNumber(r_);
    ++tulos_.maksuja;
    // The next payment overwrites m_, so a reference to it holds good only during this call.
    vastaanotin_(m_);
  }

  // Runs at the end tag of TxDtls and uses the entry's amount, dates and archive id as they stand
  // then. They must therefore come before NtryDtls in the file; a value after it would be too late
  // for the payment.
  bool tx_loppuu() {
    // Counted before use, so the places within an entry begin at 1.
    ++txt_;
    std::int64_t summa = t_txamt_ >= 0 ? t_txamt_ : t_amt_;
    const std::string& ccy = t_txamt_ >= 0 ? t_valuutta_txamt_ : t_valuutta_amt_;
    if (summa < 0) {
      // A single transaction without an amount of its own has the entry's.
      if (e_summa_ < 0) return hylkaa("tapahtumalla ei ole summaa"_l1);
      summa = e_summa_;
      tx_summat_ok_ = false;
    } else if (!ccy.empty() && ccy != e_valuutta_) {
      // An amount in another currency cannot be added up to the entry's, so the sum check in
      // entry_loppuu is dropped for the whole entry.
      tx_summat_ok_ = false;
    }
    tx_summa_ += summa;
    // Either id is enough: the transaction's own is used if present, otherwise the entry's, which
    // its transactions then share and paikka tells apart.
    if (e_arkisto_.empty() && t_arkisto_.empty()) return hylkaa("maksulla ei ole arkistointitunnusta"_l1);
    const bool veloitus = t_suunta_ < 0 ? e_veloitus_ : t_suunta_ == 1;
    anna(summa, ccy, veloitus, t_arkisto_.empty() ? e_arkisto_ : t_arkisto_, static_cast<int>(txt_),
         t_viite_, t_vapaa_, t_maksaja_);
    return true;
  }

  bool entry_loppuu() {
    if (e_summa_ < 0) return hylkaa("kirjauksella (Ntry) ei ole summaa"_l1);
    // A batch said to hold 3 transactions with only 2 read is refused. A batch size that is not
    // given stays -1 and is not checked.
    if (e_eran_koko_ >= 0 && e_eran_koko_ != txt_)
      return hylkaa(("erän NbOfTxs on "_l1 + std::to_string(e_eran_koko_) + ", tapahtumia " +
                     std::to_string(txt_)).c_str());
    // Transactions of 10.00 and 5.50 add up to 1550 cents and need an entry of 15.50. The check is
    // left out when there are no transactions or their amounts cannot be compared with the
    // entry's.
    if (txt_ > 0 && tx_summat_ok_ && tx_summa_ != e_summa_)
      return hylkaa(("tapahtumien summa "_l1 + rahasumma_tekstiksi(tx_summa_) +
                     " ei ole kirjauksen summa " + rahasumma_tekstiksi(e_summa_)).c_str());
    // An entry without transactions is itself the payment, at place 1, with no reference, free
    // text or payer.
    if (txt_ == 0) {
      if (e_arkisto_.empty()) return hylkaa("maksulla ei ole arkistointitunnusta"_l1);
      static const std::string tyhja;
      anna(e_summa_, e_valuutta_, e_veloitus_, e_arkisto_, 1, tyhja, tyhja, tyhja);
    }
    // Entries are counted here, not payments: an entry of three transactions adds 1 to the count
    // and its own amount once to the sum. A reversal counts on the side its CdtDbtInd gives.
    yht_.luettu[0] += 1;
    yht_.luettu[1] += e_summa_;
    yht_.luettu[e_veloitus_ ? 4 : 2] += 1;
    yht_.luettu[e_veloitus_ ? 5 : 3] += e_summa_;
    return true;
  }

  bool ryhma_loppuu() {
    // In the same order as the indices of cYhteenveto, since the loop uses i for both.
    static constexpr const char* kNimet[6] = {"TtlNtries/NbOfNtries", "TtlNtries/Sum",
                                              "TtlCdtNtries/NbOfNtries", "TtlCdtNtries/Sum",
                                              "TtlDbtNtries/NbOfNtries", "TtlDbtNtries/Sum"};
    for (int i = 0; i < 6; ++i) {
      // Totals that were not stated are passed over. Comparing only at the end of the group makes
      // it indifferent whether TxsSummry comes before or after the entries.
      if (yht_.ilmoitettu[i] >= 0 && yht_.ilmoitettu[i] != yht_.luettu[i]) {
        // Odd indices are sums in cents and are written as money, even ones are plain counts: 1550
        // is shown as an amount at index 1 but as a number at index 0.
        const bool summa = i % 2 == 1;
        auto t = [&](std::int64_t n) { return summa ? rahasumma_tekstiksi(n) : std::to_string(n); };
        return hylkaa((std::string("TxsSummry ") + kNimet[i] + " on " + t(yht_.ilmoitettu[i]) + ", luettiin " +
                       t(yht_.luettu[i])).c_str());
      }
    }
    return true;
  }

  xmlTextReader* r_;
  const cMaksunVastaanotin& vastaanotin_;
  cLuentatulos tulos_;
  cXmlVirhe xml_virhe_;
  std::vector<std::pair<std::string, cNimi>> nimet_;
  // The key is the address, not the text, which is valid only for names from this one reader.
  std::unordered_map<const xmlChar*, cNimi> tunnetut_;
  static constexpr std::size_t kValimuisti = 251;
  struct cMuistettu {
    const xmlChar* nimi = nullptr;
    cNimi koodi = MUU;
  };
  cMuistettu valimuisti_[kValimuisti];
  std::vector<cNimi> pino_;
  bool juuri_ = false;
  // Depths of the open notification/statement, entry and transaction (0 =
  // none open).
  std::size_t ryhma_ = 0, entry_ = 0, tx_ = 0;
  // What the text now being gathered is. Opening or closing an element resets it, so it applies to
  // the innermost open element alone.
  cKohde kohde_ = EI_MIKAAN;
  std::string teksti_;
  cYhteenveto yht_;
  std::string tili_;
  // The open entry.
  std::int64_t e_summa_ = -1, e_eran_koko_ = -1, txt_ = 0, tx_summa_ = 0;
  bool e_veloitus_ = false, e_peruutus_ = false, tx_summat_ok_ = true;
  int e_kirjaus_ = 0, e_arvo_ = 0;
  std::string e_arkisto_, e_valuutta_;
  // The open transaction.
  std::string t_arkisto_, t_viite_, t_vapaa_, t_maksaja_, t_valuutta_txamt_, t_valuutta_amt_;
  std::int64_t t_txamt_ = -1, t_amt_ = -1;
  // -1 when not given, otherwise 0 for credit and 1 for debit.
  int t_suunta_ = -1;
  bool viite_muu_ = false, t_viite_loytyi_ = false;
  cPankkimaksu m_;
};

// No DTD is loaded, no entity substituted, no network used.
constexpr int kAsetukset = XML_PARSE_NONET | XML_PARSE_COMPACT;

cLuentatulos lue_lukijalla(xmlTextReader* r, const cMaksunVastaanotin& vastaanotin) {
  // libxml2 returns null when it cannot create a reader; that becomes an ordinary refusal here, so
  // cCamtLukija can count on a valid one.
  if (!r) {
    cLuentatulos t;
    t.ok = false;
    t.virhe = "XML-lukijaa ei saatu luotua"_l1;
    return t;
  }
  return cCamtLukija(r, vastaanotin).lue();
}

}  // namespace

cLuentatulos lue_camt(std::string_view teksti, const cMaksunVastaanotin& vastaanotin) {
  xmlInitParser();
  // xmlReaderForMemory takes the length as an int. A text of exactly 2 GiB is 2147483648 bytes,
  // one more than INT32_MAX, and is refused here.
  if (teksti.size() > static_cast<std::size_t>(INT32_MAX)) {
    cLuentatulos t;
    t.ok = false;
    t.virhe = "tiedosto on liian suuri"_l1;
    return t;
  }
  cLukijaOsoitin r(xmlReaderForMemory(teksti.data(), static_cast<int>(teksti.size()), nullptr, nullptr,
                                      kAsetukset));
  return lue_lukijalla(r.get(), vastaanotin);
}

cLuentatulos lue_camt_tiedostosta(int fd, const std::string& nimi, const cMaksunVastaanotin& vastaanotin) {
  xmlInitParser();
  // Reads from the descriptor's current offset as parsing proceeds, without holding the whole file
  // in memory. libxml2 does not close the descriptor, so that stays with the caller; nimi only
  // serves as the document's address.
  cLukijaOsoitin r(xmlReaderForFd(fd, nimi.c_str(), nullptr, kAsetukset));
  return lue_lukijalla(r.get(), vastaanotin);
}
