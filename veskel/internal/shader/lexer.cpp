/*
 * Turns shader source bytes into Go tokens, one per call of Next. Next skips blanks and comments,
 * picks a scanner by the first byte, and that scanner moves the shared offset_ on and copies out
 * the token's text. Errors go to a callback and scanning goes on, so a malformed literal still
 * yields a token. insert_semi_ remembers whether the last token can end a statement; if so, the
 * next line end or the end of the text becomes a semicolon. Positions are computed from line_ and
 * line_start_, so code that moves offset_ past a newline must also call NewLine.
 */
#include "veskel/internal/shader/lexer.h"

#include <utility>

#include "base/format.h"

namespace veskel::shader {
namespace {

bool IsDecimal(int c) { return c >= '0' && c <= '9'; }
bool IsHex(int c) { return IsDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// Setting bit 0x20 folds ASCII capitals: 'X' (0x58) becomes 'x' (0x78). Digits and the -1 of Peek
// stay as they are; other bytes may change, so compare the result only with lower-case letters.
int Lower(int c) { return c | 0x20; }
// A byte that is no digit gives 16, which is at least as large as any base in use, so the caller's
// single test d >= base covers both bad bytes and digits too large.
int DigitVal(int c) {
  if (IsDecimal(c)) return c - '0';
  if (Lower(c) >= 'a' && Lower(c) <= 'f') return Lower(c) - 'a' + 10;
  return 16;
}

// The prefix is the lower-cased letter after the zero, '0' for a bare leading zero, or 0 for a
// plain decimal.
std::string_view LitName(int prefix) {
  switch (prefix) {
    case 'x': return "hexadecimal literal";
    case 'o': case '0': return "octal literal";
    case 'b': return "binary literal";
    default: return "decimal literal";
  }
}

// The offset in a number literal of a '_' that does not separate two
// digits, or -1.
int InvalidSeparator(std::string_view x) {
  // d holds the class of the last character: '0' for a digit, '_' for a separator, '.' for
  // anything else. In "1__2" the second '_' follows a '_' and not a '0', so the result is 2.
  int x1 = ' ';
  int d = '.';
  size_t i = 0;
  if (x.size() >= 2 && x[0] == '0') {
    x1 = Lower(x[1]);
    if (x1 == 'x' || x1 == 'o' || x1 == 'b') {
      // The base prefix counts as a digit, so "0x_1" is accepted.
      d = '0';
      i = 2;
    }
  }
  for (; i < x.size(); i++) {
    int p = d;
    d = static_cast<unsigned char>(x[i]);
    if (d == '_') {
      if (p != '0') return static_cast<int>(i);
    } else if (IsDecimal(d) || (x1 == 'x' && IsHex(d))) {
      d = '0';
    } else {
      // A separator before a non-digit is found one step late, hence the - 1: "1_.5" fails at i =
      // 2 and gives 1.
      if (p == '_') return static_cast<int>(i) - 1;
      d = '.';
    }
  }
  // A separator at the very end has no later character to expose it: "12_" gives 2.
  if (d == '_') return static_cast<int>(x.size()) - 1;
  return -1;
}

// "U+0040 '@'", as Go's %#U prints a code point.
std::string RuneName(int32_t r) {
  std::string text = base::Sprintf("U+%04X", r);
  // Control characters, including 0x80 to 0x9f, and values beyond Unicode get only the number,
  // since printing them would garble the message.
  if (r >= 0x20 && r != 0x7f && r <= 0x10ffff && !(r >= 0x80 && r < 0xa0)) {
    std::string utf8;
    if (r < 0x80) {
      utf8 += static_cast<char>(r);
    } else if (r < 0x800) {
      utf8 += static_cast<char>(0xc0 | (r >> 6));
      utf8 += static_cast<char>(0x80 | (r & 0x3f));
    } else if (r < 0x10000) {
      utf8 += static_cast<char>(0xe0 | (r >> 12));
      utf8 += static_cast<char>(0x80 | ((r >> 6) & 0x3f));
      utf8 += static_cast<char>(0x80 | (r & 0x3f));
    } else {
      utf8 += static_cast<char>(0xf0 | (r >> 18));
      utf8 += static_cast<char>(0x80 | ((r >> 12) & 0x3f));
      utf8 += static_cast<char>(0x80 | ((r >> 6) & 0x3f));
      utf8 += static_cast<char>(0x80 | (r & 0x3f));
    }
    text += " '" + utf8 + "'";
  }
  return text;
}

}  // namespace

// Letters outside ASCII: the scripts a shader author is likely to write names
// in (Latin, Greek, Cyrillic, Hebrew, Arabic, kana, CJK, Hangul). Symbols and
// punctuation are not letters.
bool IsLetterRune(int32_t r) {
  // The -1 of a failed decode falls through to the next test and is no letter, so an invalid byte
  // ends an identifier.
  if ((r >= 'a' && r <= 'z') || (r >= 'A' && r <= 'Z') || r == '_') return true;
  if (r < 0x80) return false;
  if (r == 0xaa || r == 0xb5 || r == 0xba) return true;
  // The multiplication and division signs sit in the middle of the Latin letters.
  if (r >= 0xc0 && r <= 0x24f) return r != 0xd7 && r != 0xf7;
  if (r >= 0x370 && r <= 0x3ff) return r != 0x375 && r != 0x37e && r != 0x384 && r != 0x385 && r != 0x387 && r != 0x3f6;
  if (r >= 0x400 && r <= 0x52f) return !(r >= 0x482 && r <= 0x489);
  if (r >= 0x5d0 && r <= 0x5ea) return true;
  if (r >= 0x620 && r <= 0x64a) return true;
  if (r >= 0x3041 && r <= 0x30ff) return r != 0x30a0 && r != 0x30fb;
  if (r >= 0x4e00 && r <= 0x9fff) return true;
  if (r >= 0xac00 && r <= 0xd7a3) return true;
  return false;
}

// ASCII, Arabic-Indic and fullwidth digits. They may continue an identifier but not start one,
// because Next tests the first character with IsLetterRune alone.
bool IsDigitRune(int32_t r) {
  return IsDecimal(r) || (r >= 0x660 && r <= 0x669) || (r >= 0xff10 && r <= 0xff19);
}

// src_ is only a view, so the source text must outlive the lexer.
Lexer::Lexer(std::string_view src, ErrorFunc error) : src_(src), error_(std::move(error)) {
  // A byte order mark is accepted only here; Next reports it anywhere else. line_start_ stays 0,
  // so columns on the first line count its three bytes and the first token after it starts at
  // column 4.
  if (src_.size() >= 3 && src_.substr(0, 3) == "\xef\xbb\xbf") offset_ = 3;
  line_start_ = 0;
}

// Needs offset_ to be inside the text. On failure the length stays 1, so a caller that skips the
// bad sequence moves on by a single byte.
int32_t Lexer::DecodeRune(size_t* len) const {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(src_[offset_ + i]); };
  size_t left = src_.size() - offset_;
  unsigned c = b(0);
  *len = 1;
  if (c < 0x80) return static_cast<int32_t>(c);
  size_t n = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 0;
  if (n == 0 || c > 0xf4 || left < n) return -1;
  // The mask 0x7f >> n keeps the payload bits of the lead byte. For e2 82 ac, n is 3 and r goes
  // 0x2, 0x82, 0x20ac.
  int32_t r = static_cast<int32_t>(c & (0x7f >> n));
  for (size_t i = 1; i < n; i++) {
    if ((b(i) & 0xc0) != 0x80) return -1;
    r = (r << 6) | (b(i) & 0x3f);
  }
  // The smallest value that needs n bytes. Anything lower is an overlong form, such as c0 80 for
  // 0, and is rejected like surrogates are.
  static constexpr int32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (r < kMin[n] || r > 0x10ffff || (r >= 0xd800 && r < 0xe000)) return -1;
  *len = n;
  return r;
}

// Returns true when a line end must become a semicolon, with offset_ left where that semicolon
// stands so that Next can take its position. Returns false at a token or at the end of the text.
bool Lexer::SkipSpaceAndComments(bool* saw_newline) {
  for (;;) {
    int c = Peek();
    if (c == ' ' || c == '\t' || c == '\r') {
      offset_++;
    } else if (c == '\n') {
      if (insert_semi_) {
        *saw_newline = true;
        return true;
      }
      offset_++;
      NewLine(offset_);
    } else if (c == '/' && Peek(1) == '/') {
      // A line comment runs up to the newline, so the semicolon belongs at the start of the
      // comment.
      if (insert_semi_) {
        *saw_newline = true;
        return true;
      }
      while (Peek() != -1 && Peek() != '\n') offset_++;
    } else if (c == '/' && Peek(1) == '*') {
      Pos start = Here();
      // Whether the comment spans lines is known only after walking through it, so the place is
      // saved for going back.
      size_t save_offset = offset_, save_start = line_start_;
      int32_t save_line = line_;
      offset_ += 2;
      bool newline = false, closed = false;
      while (Peek() != -1) {
        if (Peek() == '*' && Peek(1) == '/') {
          offset_ += 2;
          closed = true;
          break;
        }
        if (Peek() == '\n') {
          newline = true;
          offset_++;
          NewLine(offset_);
        } else {
          offset_++;
        }
      }
      if (!closed) {
        error_(start, "comment not terminated");
        // offset_ is already at the end of the text, so the pending semicolon is placed there and
        // not at the comment.
        if (insert_semi_) {
          *saw_newline = true;
          return true;
        }
        continue;
      }
      if (newline && insert_semi_) {
        // The comment acts like a newline: the semicolon stands at its start.
        offset_ = save_offset;
        line_start_ = save_start;
        line_ = save_line;
        *saw_newline = true;
        return true;
      }
    } else {
      return false;
    }
  }
}

// Returns END again on each call after the end of the text. An automatic semicolon leaves this
// method before the token scanners are reached.
Tok Lexer::Next(Pos* pos, std::string* text) {
  text->clear();
  bool newline = false;
  if (SkipSpaceAndComments(&newline) && newline) {
    *pos = Here();
    // Cleared before stepping on, otherwise the same line end would produce a second semicolon.
    insert_semi_ = false;
    // Step over the newline or the comment that ended the line.
    if (Peek() == '\n') {
      offset_++;
      NewLine(offset_);
    } else if (Peek() == '/' && Peek(1) == '/') {
      while (Peek() != -1 && Peek() != '\n') offset_++;
    } else if (Peek() == '/' && Peek(1) == '*') {
      // The comment is walked a second time because SkipSpaceAndComments went back to its start;
      // its newlines are counted now.
      offset_ += 2;
      while (Peek() != -1 && !(Peek() == '*' && Peek(1) == '/')) {
        // offset_ still points at the newline here, hence the + 1.
        if (Peek() == '\n') NewLine(offset_ + 1);
        offset_++;
      }
      if (Peek() != -1) offset_ += 2;
    }
    *text = "\n";
    return Tok::SEMICOLON;
  }
  *pos = Here();
  int c = Peek();
  if (c == -1) {
    // A last line without a newline gets its semicolon too. It has the text "\n", so the parser
    // treats it as a line end; the next call gives END.
    if (insert_semi_) {
      insert_semi_ = false;
      *text = "\n";
      return Tok::SEMICOLON;
    }
    return Tok::END;
  }
  Tok tok;
  bool insert = false;
  size_t len = 1;
  int32_t r = c < 0x80 ? c : DecodeRune(&len);
  if (IsLetterRune(r)) {
    tok = ScanIdentifier(text);
    // Of the words, only names and these four keywords can end a statement. Below, literals do so
    // without exception, and of the operators only closing brackets, ++ and --.
    insert = tok == Tok::IDENT || tok == Tok::BREAK || tok == Tok::CONTINUE || tok == Tok::FALLTHROUGH ||
             tok == Tok::RETURN;
  } else if (IsDecimal(c) || (c == '.' && IsDecimal(Peek(1)))) {
    tok = ScanNumber(text);
    insert = true;
  } else if (c == '"') {
    tok = ScanString(text);
    insert = true;
  } else if (c == '`') {
    tok = ScanRawString(text);
    insert = true;
  } else if (c == '\'') {
    tok = ScanRune(text);
    insert = true;
  } else if (c >= 0x80 || c == 0 || !(c > ' ' && c < 0x7f)) {
    // Reached for control characters, DEL and non-ASCII characters that are no letters. Stepping
    // over them first keeps the parser from meeting the same character again.
    offset_ += len;
    if (r == -1) {
      error_(*pos, "illegal UTF-8 encoding");
    } else if (r == 0xfeff) {
      error_(*pos, "illegal byte order mark");
    } else if (r == 0) {
      error_(*pos, "illegal character NUL");
    } else {
      error_(*pos, "illegal character " + RuneName(r));
    }
    text->assign(src_.substr(offset_ - len, len));
    return Tok::ILLEGAL;  // keeps insert_semi_ as it was
  } else {
    tok = ScanOperator(text);
    if (tok == Tok::ILLEGAL) {
      error_(*pos, "illegal character " + RuneName(c));
      // Leaves before insert_semi_ is assigned, so after "x @" the newline still ends the
      // statement.
      return tok;
    }
    insert = tok == Tok::RPAREN || tok == Tok::RBRACK || tok == Tok::RBRACE || tok == Tok::INC || tok == Tok::DEC;
  }
  insert_semi_ = insert;
  return tok;
}

// The keyword lookup waits for the whole word, so a name that merely begins with a keyword is not
// cut in two.
Tok Lexer::ScanIdentifier(std::string* text) {
  size_t start = offset_;
  while (offset_ < src_.size()) {
    size_t len = 1;
    int c = Peek();
    int32_t r = c < 0x80 ? c : DecodeRune(&len);
    if (!IsLetterRune(r) && !IsDigitRune(r)) break;
    offset_ += len;
  }
  text->assign(src_.substr(start, offset_ - start));
  return Keyword(*text);
}

// For bases up to 10 it takes decimal digits even beyond the base and notes only the first bad
// one, so "0b12" stays one token. The caller decides whether that digit is an error.
void Lexer::ScanDigits(int base, int* invalid_digit, bool* separators) {
  if (base <= 10) {
    int max = '0' + base;
    while (IsDecimal(Peek()) || Peek() == '_') {
      if (Peek() == '_') {
        *separators = true;
      } else if (Peek() >= max && invalid_digit != nullptr && *invalid_digit < 0) {
        *invalid_digit = static_cast<int>(offset_);
      }
      offset_++;
    }
  } else {
    while (IsHex(Peek()) || Peek() == '_') {
      if (Peek() == '_') *separators = true;
      offset_++;
    }
  }
}

// Reads the longest run that looks like a number and reports faults on the way, so the parser gets
// one token even for a malformed literal.
Tok Lexer::ScanNumber(std::string* text) {
  size_t start = offset_;
  Pos start_pos = Here();
  Tok tok = Tok::ILLEGAL;
  int base = 10, prefix = 0;
  int invalid = -1;
  bool separators = false;
  size_t digits_before = 0;
  // Separators do not count, so "0x_" has no digits.
  const auto count_digits = [&](size_t from) {
    size_t n = 0;
    for (size_t i = from; i < offset_; i++) n += src_[i] != '_';
    return n;
  };
  size_t digits = 0;
  if (Peek() != '.') {
    tok = Tok::INT;
    if (Peek() == '0') {
      offset_++;
      switch (Lower(Peek())) {
        case 'x': offset_++; base = 16; prefix = 'x'; break;
        case 'o': offset_++; base = 8; prefix = 'o'; break;
        case 'b': offset_++; base = 2; prefix = 'b'; break;
        // The zero itself is a digit, which makes "0" valid. Base 8 is provisional: in "08.5" the
        // 8 is noted as invalid, but the later FLOAT makes that harmless.
        default: base = 8; prefix = '0'; digits = 1; break;
      }
    }
    digits_before = offset_;
    ScanDigits(base, &invalid, &separators);
    digits += count_digits(digits_before);
    // The error is reported but the fraction is still read, so that it does not become a token of
    // its own.
    if (Peek() == '.' && (prefix == 'o' || prefix == 'b')) {
      error_(Here(), base::Sprintf("invalid radix point in %s", LitName(prefix)));
    }
  }
  if (Peek() == '.') {
    tok = Tok::FLOAT;
    offset_++;
    digits_before = offset_;
    ScanDigits(base, &invalid, &separators);
    digits += count_digits(digits_before);
  }
  if (digits == 0) error_(start_pos, base::Sprintf("%s has no digits", LitName(prefix)));
  int e = Lower(Peek());
  // In a hexadecimal literal an 'e' was already taken as a digit, so there only 'p' can start an
  // exponent.
  if (e == 'e' || e == 'p') {
    if (e == 'e' && prefix != 0 && prefix != '0') {
      error_(Here(), base::Sprintf("'%c' exponent requires decimal mantissa", Peek()));
    } else if (e == 'p' && prefix != 'x') {
      error_(Here(), base::Sprintf("'%c' exponent requires hexadecimal mantissa", Peek()));
    }
    offset_++;
    tok = Tok::FLOAT;
    if (Peek() == '+' || Peek() == '-') offset_++;
    size_t exp_start = offset_;
    // Exponent digits are decimal whatever the mantissa's base, so there is no bad digit to note.
    ScanDigits(10, nullptr, &separators);
    if (count_digits(exp_start) == 0) error_(start_pos, "exponent has no digits");
  } else if (prefix == 'x' && tok == Tok::FLOAT) {
    error_(start_pos, "hexadecimal mantissa requires a 'p' exponent");
  }
  if (Peek() == 'i') {
    tok = Tok::IMAG;
    offset_++;
  }
  text->assign(src_.substr(start, offset_ - start));
  // A leading zero means octal only for integers: "089" is an error, "089.5" and "089i" are not.
  if (tok == Tok::INT && invalid >= 0) {
    error_(At(static_cast<size_t>(invalid)),
           base::Sprintf("invalid digit '%c' in %s", src_[static_cast<size_t>(invalid)], LitName(prefix)));
  }
  if (separators) {
    // Checked on the whole text, since a '_' may be wrong because of the prefix, point or exponent
    // next to it.
    int i = InvalidSeparator(*text);
    if (i >= 0) error_(At(start + static_cast<size_t>(i)), "'_' must separate successive digits");
  }
  return tok;
}

// Starts just after the backslash. On a bad character it reports and leaves that character unread,
// so the caller's loop still sees a closing quote or a newline there.
bool Lexer::ScanEscape(char quote) {
  Pos start = Here();
  int n = 0;
  uint32_t base = 0, max = 0;
  int c = Peek();
  switch (c) {
    case 'a': case 'b': case 'f': case 'n': case 'r': case 't': case 'v': case '\\':
      offset_++;
      return true;
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7':
      // The first octal digit is not consumed here, as the loop below reads all three. The limit
      // rejects "\400", which is 256.
      n = 3; base = 8; max = 255;
      break;
    case 'x': offset_++; n = 2; base = 16; max = 255; break;
    case 'u': offset_++; n = 4; base = 16; max = 0x10ffff; break;
    case 'U': offset_++; n = 8; base = 16; max = 0x10ffff; break;
    default:
      // Only the literal's own quote may be escaped: \" in a string, \' in a rune.
      if (c == quote) {
        offset_++;
        return true;
      }
      error_(start, c < 0 ? "escape sequence not terminated" : "unknown escape sequence");
      return false;
  }
  // Eight hexadecimal digits can reach 0xffffffff; 64 bits hold that with room to spare for the
  // range check.
  uint64_t x = 0;
  for (; n > 0; n--) {
    int ch = Peek();
    uint32_t d = ch < 0 ? 16 : static_cast<uint32_t>(DigitVal(ch));
    if (d >= base) {
      if (ch < 0) {
        error_(Here(), "escape sequence not terminated");
      } else {
        size_t len = 1;
        int32_t r = ch < 0x80 ? ch : DecodeRune(&len);
        error_(Here(), "illegal character " + RuneName(r) + " in escape sequence");
      }
      return false;
    }
    x = x * base + d;
    offset_++;
  }
  if (x > max || (x >= 0xd800 && x < 0xe000)) {
    error_(start, "escape sequence is invalid Unicode code point");
    return false;
  }
  return true;
}

// An unterminated string stops before the newline, so that newline still ends the statement and
// the parser resumes on the next line.
Tok Lexer::ScanString(std::string* text) {
  size_t start = offset_;
  Pos start_pos = Here();
  offset_++;
  for (;;) {
    int c = Peek();
    if (c == '\n' || c < 0) {
      error_(start_pos, "string literal not terminated");
      break;
    }
    offset_++;
    if (c == '"') break;
    // The result is ignored: a bad escape has been reported, and the string is still read to its
    // closing quote.
    if (c == '\\') ScanEscape('"');
  }
  text->assign(src_.substr(start, offset_ - start));
  return Tok::STRING;
}

Tok Lexer::ScanRawString(std::string* text) {
  size_t start = offset_;
  Pos start_pos = Here();
  offset_++;
  for (;;) {
    int c = Peek();
    if (c < 0) {
      error_(start_pos, "raw string literal not terminated");
      break;
    }
    offset_++;
    if (c == '`') break;
    // Raw strings may span lines, so the line count is kept up here.
    if (c == '\n') NewLine(offset_);
  }
  text->assign(src_.substr(start, offset_ - start));
  return Tok::STRING;
}

// Counts characters, with an escape as one, and requires exactly one: '' gives 0 and 'ab' gives 2.
// Clearing valid after a reported fault prevents a second error for the same literal.
Tok Lexer::ScanRune(std::string* text) {
  size_t start = offset_;
  Pos start_pos = Here();
  offset_++;
  int n = 0;
  bool valid = true;
  for (;;) {
    int c = Peek();
    if (c == '\n' || c < 0) {
      if (valid) {
        error_(start_pos, "rune literal not terminated");
        valid = false;
      }
      break;
    }
    size_t len = 1;
    // Only the length is wanted; an invalid byte counts as one character of length 1.
    if (c >= 0x80) DecodeRune(&len);
    offset_ += len;
    if (c == '\'') break;
    n++;
    if (c == '\\' && !ScanEscape('\'')) valid = false;
  }
  if (valid && n != 1) error_(start_pos, "illegal rune literal");
  text->assign(src_.substr(start, offset_ - start));
  return Tok::CHAR;
}

Tok Lexer::ScanOperator(std::string* text) {
  size_t start = offset_;
  int c = Peek();
  // The first byte is consumed even when it turns out to be illegal, which guarantees progress.
  offset_++;
  // Picks the longest of the one-, two- and three-byte forms.
  const auto pick = [&](Tok one, char c2, Tok two, char c3 = 0, Tok three = Tok::ILLEGAL) {
    if (c3 != 0 && Peek() == c2 && Peek(1) == c3) {
      offset_ += 2;
      return three;
    }
    if (c2 != 0 && Peek() == c2) {
      offset_++;
      return two;
    }
    return one;
  };
  Tok tok = Tok::ILLEGAL;
  switch (c) {
    case '(': tok = Tok::LPAREN; break;
    case ')': tok = Tok::RPAREN; break;
    case '[': tok = Tok::LBRACK; break;
    case ']': tok = Tok::RBRACK; break;
    case '{': tok = Tok::LBRACE; break;
    case '}': tok = Tok::RBRACE; break;
    case ',': tok = Tok::COMMA; break;
    case ';': tok = Tok::SEMICOLON; break;
    case '~': tok = Tok::TILDE; break;
    case '.':
      // Two dots form no token of their own, so ".." comes out as two periods.
      if (Peek() == '.' && Peek(1) == '.') {
        offset_ += 2;
        tok = Tok::ELLIPSIS;
      } else {
        tok = Tok::PERIOD;
      }
      break;
    case ':': tok = pick(Tok::COLON, '=', Tok::DEFINE); break;
    case '+': tok = Peek() == '+' ? (offset_++, Tok::INC) : pick(Tok::ADD, '=', Tok::ADD_ASSIGN); break;
    case '-': tok = Peek() == '-' ? (offset_++, Tok::DEC) : pick(Tok::SUB, '=', Tok::SUB_ASSIGN); break;
    case '*': tok = pick(Tok::MUL, '=', Tok::MUL_ASSIGN); break;
    case '/': tok = pick(Tok::QUO, '=', Tok::QUO_ASSIGN); break;
    case '%': tok = pick(Tok::REM, '=', Tok::REM_ASSIGN); break;
    case '^': tok = pick(Tok::XOR, '=', Tok::XOR_ASSIGN); break;
    case '=': tok = pick(Tok::ASSIGN, '=', Tok::EQL); break;
    case '!': tok = pick(Tok::NOT, '=', Tok::NEQ); break;
    case '<':
      // Tested before the shifts and comparisons, so "a<-b" holds an arrow and not a comparison
      // with -b.
      if (Peek() == '-') {
        offset_++;
        tok = Tok::ARROW;
      } else {
        tok = pick(Tok::LSS, '<', Tok::SHL, '=', Tok::SHL_ASSIGN);
        // The first pick knows only "<<=" and "<<". When it returns LSS it has moved nothing, so
        // "<=" can be tried from the same place.
        if (tok == Tok::LSS) tok = pick(Tok::LSS, '=', Tok::LEQ);
      }
      break;
    case '>':
      tok = pick(Tok::GTR, '>', Tok::SHR, '=', Tok::SHR_ASSIGN);
      if (tok == Tok::GTR) tok = pick(Tok::GTR, '=', Tok::GEQ);
      break;
    case '&':
      // "&^" goes first so that "&^=" is found whole.
      if (Peek() == '^') {
        offset_++;
        tok = pick(Tok::AND_NOT, '=', Tok::AND_NOT_ASSIGN);
      } else if (Peek() == '&') {
        offset_++;
        tok = Tok::LAND;
      } else {
        tok = pick(Tok::AND, '=', Tok::AND_ASSIGN);
      }
      break;
    case '|':
      if (Peek() == '|') {
        offset_++;
        tok = Tok::LOR;
      } else {
        tok = pick(Tok::OR, '=', Tok::OR_ASSIGN);
      }
      break;
    default: break;
  }
  text->assign(src_.substr(start, offset_ - start));
  return tok;
}

}  // namespace veskel::shader
