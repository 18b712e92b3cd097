/*
 * Maps tokens to their spellings, operator precedences and keywords. One table, indexed by the
 * numeric value of Tok, serves both directions.
 */
#include "veskel/internal/shader/token.h"

#include <array>

namespace veskel::shader {
namespace {

// The order must match Tok entry for entry, and VAR must stay last because it sets the size.
constexpr std::array<std::string_view, static_cast<size_t>(Tok::VAR) + 1> kSpellings = {
    "ILLEGAL", "EOF", "IDENT", "INT", "FLOAT", "IMAG", "CHAR", "STRING",
    "+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", "&^",
    "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>=", "&^=",
    "&&", "||", "<-", "++", "--", "==", "<", ">", "=", "!", "!=", "<=", ">=", ":=", "...",
    "(", "[", "{", ",", ".", ")", "]", "}", ";", ":", "~",
    "break", "case", "chan", "const", "continue", "default", "defer", "else", "fallthrough", "for",
    "func", "go", "goto", "if", "import", "interface", "map", "package", "range", "return", "select",
    "struct", "switch", "type", "var",
};

}  // namespace

std::string_view TokString(Tok tok) { return kSpellings[static_cast<size_t>(tok)]; }

int Precedence(Tok tok) {
  switch (tok) {
    case Tok::LOR: return 1;
    case Tok::LAND: return 2;
    case Tok::EQL: case Tok::NEQ: case Tok::LSS: case Tok::LEQ: case Tok::GTR: case Tok::GEQ: return 3;
    case Tok::ADD: case Tok::SUB: case Tok::OR: case Tok::XOR: return 4;
    case Tok::MUL: case Tok::QUO: case Tok::REM: case Tok::SHL: case Tok::SHR: case Tok::AND: case Tok::AND_NOT:
      return 5;
    default: return 0;
  }
}

Tok Keyword(std::string_view word) {
  // Quick refusal before the search: keywords run from 2 letters ("go") to 11 ("fallthrough") and
  // start with b to v. Testing the length first also keeps word[0] valid for an empty word.
  if (word.size() < 2 || word.size() > 11 || word[0] < 'b' || word[0] > 'v') return Tok::IDENT;
  // Relies on the keywords being contiguous from BREAK to VAR.
  for (size_t i = static_cast<size_t>(Tok::BREAK); i <= static_cast<size_t>(Tok::VAR); i++) {
    if (kSpellings[i] == word) return static_cast<Tok>(i);
  }
  return Tok::IDENT;
}

}  // namespace veskel::shader
