// Tokens of the shader source syntax (Go's) and their spellings.
#pragma once

#include <cstdint>
#include <string_view>

namespace veskel::shader {

enum class Tok : uint8_t {
  ILLEGAL, END, IDENT, INT, FLOAT, IMAG, CHAR, STRING,
  // Operators, in Go's order.
  ADD, SUB, MUL, QUO, REM, AND, OR, XOR, SHL, SHR, AND_NOT,
  ADD_ASSIGN, SUB_ASSIGN, MUL_ASSIGN, QUO_ASSIGN, REM_ASSIGN, AND_ASSIGN, OR_ASSIGN, XOR_ASSIGN,
  SHL_ASSIGN, SHR_ASSIGN, AND_NOT_ASSIGN,
  LAND, LOR, ARROW, INC, DEC, EQL, LSS, GTR, ASSIGN, NOT, NEQ, LEQ, GEQ, DEFINE, ELLIPSIS,
  LPAREN, LBRACK, LBRACE, COMMA, PERIOD, RPAREN, RBRACK, RBRACE, SEMICOLON, COLON, TILDE,
  // Keywords.
  BREAK, CASE, CHAN, CONST, CONTINUE, DEFAULT, DEFER, ELSE, FALLTHROUGH, FOR, FUNC, GO, GOTO, IF,
  IMPORT, INTERFACE, MAP, PACKAGE, RANGE, RETURN, SELECT, STRUCT, SWITCH, TYPE, VAR,
};

// The token's spelling ("+=", "func"), or its class name ("IDENT", "EOF").
std::string_view TokString(Tok tok);
// The binary operator precedence (1 for ||, up to 5 for * / % << >> & &^), 0 for others.
int Precedence(Tok tok);
// The keyword spelled `word`, or IDENT.
Tok Keyword(std::string_view word);

}  // namespace veskel::shader
