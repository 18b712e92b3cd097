// The scanner of shader sources: Go's tokens with automatic semicolons,
// comments skipped, positions as line and byte column.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "veskel/internal/shader/ast.h"
#include "veskel/internal/shader/token.h"

namespace veskel::shader {

class Lexer {
 public:
  using ErrorFunc = std::function<void(Pos, std::string)>;
  Lexer(std::string_view src, ErrorFunc error);

  // Scans the next token. An inserted semicolon has the text "\n" (or "" at
  // the end of the text).
  Tok Next(Pos* pos, std::string* text);

 private:
  Pos Here() const { return Pos{line_, static_cast<int32_t>(offset_ - line_start_ + 1)}; }
  Pos At(size_t offset) const { return Pos{line_, static_cast<int32_t>(offset - line_start_ + 1)}; }
  int Peek(size_t ahead = 0) const { return offset_ + ahead < src_.size() ? static_cast<unsigned char>(src_[offset_ + ahead]) : -1; }
  // A newline that ends the text starts no line: the end stays on the last
  // line, as Go's position tables count it.
  void NewLine(size_t next_line_start) {
    if (next_line_start >= src_.size()) return;
    line_++;
    line_start_ = next_line_start;
  }
  // Decodes the code point at offset_ (size in *len); -1 for an invalid sequence.
  int32_t DecodeRune(size_t* len) const;
  bool SkipSpaceAndComments(bool* saw_newline);
  Tok ScanNumber(std::string* text);
  void ScanDigits(int base, int* invalid_digit, bool* separators);
  bool ScanEscape(char quote);
  Tok ScanString(std::string* text);
  Tok ScanRawString(std::string* text);
  Tok ScanRune(std::string* text);
  Tok ScanIdentifier(std::string* text);
  Tok ScanOperator(std::string* text);

  std::string_view src_;
  ErrorFunc error_;
  size_t offset_ = 0;
  size_t line_start_ = 0;
  int32_t line_ = 1;
  bool insert_semi_ = false;
};

// Whether code point r counts as a letter in identifiers.
bool IsLetterRune(int32_t r);
bool IsDigitRune(int32_t r);

}  // namespace veskel::shader
