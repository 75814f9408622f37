#pragma once
// The text of a fee letter from a template with named places.
//
// A template is plain text; an empty line separates paragraphs. A name in
// braces is replaced by its value:
//
//   {kerho}       the club's name          {nimi}        the member's name
//   {vuosi}       the fee year             {summa}       the year's fee, "30,00"
//   {maksamatta}  the sum still owed       {maksettava}  the sum this letter asks
//   {erapaiva}    the due date, 31.3.2026  {viite}       the reference as printed
//   {saaja}       the payee                {pvm}         the letter's date
//
// "{{" and "}}" stand for the braces themselves. Any other name in braces,
// or a brace left open, is an error, so a misspelt name never reaches a
// member's letter.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The built-in templates (UTF-8) of a fee letter and of a reminder.
std::string_view oletuspohja(bool muistutus);

// A place's name and its value (UTF-8).
using cPohjanArvot = std::vector<std::pair<std::string_view, std::string>>;

// The template (UTF-8) with each place replaced by its value in arvot; an
// empty text and the reason (a program text) in virhe when the template
// names a place arvot lacks or leaves a brace open.
std::string tayta_pohja(std::string_view pohja, const cPohjanArvot& arvot, std::string& virhe);
