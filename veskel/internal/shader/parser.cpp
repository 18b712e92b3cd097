/*
 * Parses Go source by recursive descent with one token of lookahead and gives back either a tree
 * or the collected error text. The free function ParseFile creates a Parser, whose methods go from
 * declarations down to statements, expressions and types. A method is entered with tok_ on its
 * first token and leaves tok_ just behind what it read. Syntax errors do not stop it: they are
 * recorded, a Bad node or placeholder takes the place of the faulty part, and Advance skips to a
 * token where parsing can resume. Only a Bailout ends the parse early. The counters expr_lev_,
 * in_rhs_ and depth_ carry context between methods, so whoever changes one must restore it.
 */
#include "veskel/internal/shader/parser.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "base/format.h"
#include "veskel/internal/shader/lexer.h"

namespace veskel::shader {
namespace {

// Thrown inside the parser to stop after too many errors or too deep a
// nesting; caught by ParseFile.
struct Bailout {};

// Counts the errors kept; the tenth is stored and then ends the parse.
constexpr int kMaxErrors = 10;
// Error reports, kept or not, after which parsing stops: every loop that
// fails without consuming a token reports, so this bounds the work.
constexpr int kMaxReports = 1000;

// Also true for identifiers: these are the tokens whose own text says more in a message than the
// token's name.
bool IsLiteral(Tok t) { return t == Tok::IDENT || t == Tok::INT || t == Tok::FLOAT || t == Tok::IMAG || t == Tok::CHAR || t == Tok::STRING; }

// Keywords at which Advance resumes when a statement could not be read.
bool IsStmtStart(Tok t) {
  switch (t) {
    case Tok::BREAK: case Tok::CONST: case Tok::CONTINUE: case Tok::DEFER: case Tok::FALLTHROUGH: case Tok::FOR:
    case Tok::GO: case Tok::GOTO: case Tok::IF: case Tok::RETURN: case Tok::SELECT: case Tok::SWITCH: case Tok::TYPE:
    case Tok::VAR:
      return true;
    default: return false;
  }
}
// Resume points at the top level. FUNC is not among them, so recovery there runs on to the next
// const, type or var, or to the end.
bool IsDeclStart(Tok t) { return t == Tok::CONST || t == Tok::TYPE || t == Tok::VAR; }
// Stopping at a separator or closing bracket lets the list around a broken type go on.
bool IsExprEnd(Tok t) {
  return t == Tok::COMMA || t == Tok::COLON || t == Tok::SEMICOLON || t == Tok::RPAREN || t == Tok::RBRACK ||
         t == Tok::RBRACE;
}

NodePtr MakeNode(NodeKind kind, Pos pos) { return std::make_unique<Node>(kind, pos); }

// Returns a borrowed pointer into the tree that is valid only while the node lives. Null gives
// null.
const Node* Unparen(const Node* x) {
  while (x != nullptr && x->kind == NodeKind::ParenExpr && x->x) x = x->x.get();
  return x;
}

// Not to be copied or moved: the callback in lexer_ captures this.
class Parser {
 public:
  explicit Parser(std::string_view src)
      : lexer_(src, [this](Pos pos, std::string msg) { Error(pos, std::move(msg)); }) {
    // Loads the first token. This stands in the body and not in the initializer list because it
    // writes tok_, pos_ and lit_ and may add to errors_, all declared after lexer_.
    Next();
  }

  File ParseFile();
  // Handed out as a mutable reference so that the caller can sort the list in place.
  std::vector<std::pair<Pos, std::string>>& errors() { return errors_; }

 private:
  // A guard that counts one level of nesting while it lives.
  class Nest {
   public:
    explicit Nest(Parser* p) : p_(p) {
      // Bounds the recursion; without it a long run of "(" would go on until the stack ran out.
      if (++p_->depth_ > kMaxNestingDepth) {
        // Passes always, so the reason for stopping is kept even if the line already has an error.
        p_->Report(p_->pos_, "exceeded max nesting depth", true);
        throw Bailout{};
      }
    }
    ~Nest() { p_->depth_--; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;

   private:
    Parser* p_;
  };

  // Overwrites position and text along with the token, so a method that needs the old ones must
  // copy them first.
  void Next() { tok_ = lexer_.Next(&pos_, &lit_); }
  void Error(Pos pos, std::string msg) { Report(pos, std::move(msg), false); }
  void Report(Pos pos, std::string msg, bool always);
  void ErrorExpected(Pos pos, std::string_view what);
  Pos Expect(Tok tok);
  Pos ExpectClosing(Tok tok, std::string_view context);
  void ExpectSemi();
  bool AtComma(std::string_view context, Tok follow);
  void Advance(bool (*to)(Tok));

  NodePtr ParseIdent();
  std::vector<NodePtr> ParseIdentList();
  // Declarations.
  NodePtr ParseDecl(bool (*sync)(Tok));
  NodePtr ParseGenDecl(Tok keyword);
  NodePtr ParseImportSpec();
  NodePtr ParseValueSpec(Tok keyword, int iota);
  void CheckDefine(const Node& as);
  NodePtr ParseTypeSpec();
  NodePtr ParseFuncDecl();
  // Types.
  NodePtr ParseType();
  NodePtr TryIdentOrType();
  NodePtr ParseTypeName();
  NodePtr ParseArrayType(Pos lbrack, NodePtr len);
  NodePtr ParseStructType();
  NodePtr ParseInterfaceType();
  NodePtr ParseMapType();
  NodePtr ParseChanType();
  NodePtr ParseFuncType();
  NodePtr ParseDotsType();
  void ParseParameters(std::vector<NodePtr>* fields);
  void ParseParameterList(std::vector<NodePtr>* fields);
  void ParseResult(std::vector<NodePtr>* fields);
  // Expressions.
  NodePtr ParseExpr();
  NodePtr ParseRhs();
  NodePtr ParseRhsOrType();
  // Reports a type where an expression must stand ("[]int + 1").
  NodePtr CheckExpr(NodePtr x);
  // Reports a "[...]T" where an expression or a type must stand.
  NodePtr CheckExprOrType(NodePtr x);
  std::vector<NodePtr> ParseList(bool in_rhs);
  NodePtr ParseBinaryExpr(int prec1);
  NodePtr ParseUnaryExpr();
  NodePtr ParsePrimaryExpr();
  NodePtr ParseOperand();
  NodePtr ParseIndexOrSlice(NodePtr x);
  NodePtr ParseCall(NodePtr fun);
  NodePtr ParseLiteralValue(NodePtr type);
  NodePtr ParseElement();
  NodePtr ParseFuncTypeOrLit();
  // Statements.
  NodePtr ParseStmt();
  std::vector<NodePtr> ParseStmtList();
  NodePtr ParseBlockStmt();
  NodePtr ParseSimpleStmt(bool label_ok, bool range_ok, bool* is_range);
  NodePtr ParseCallStmt(NodeKind kind, std::string_view what);
  NodePtr ParseReturnStmt();
  NodePtr ParseBranchStmt();
  NodePtr ParseIfStmt();
  NodePtr ParseSwitchStmt();
  NodePtr ParseSelectStmt();
  NodePtr ParseForStmt();
  NodePtr MakeExpr(NodePtr s, std::string_view want);

  Lexer lexer_;
  Tok tok_ = Tok::ILLEGAL;
  Pos pos_;
  std::string lit_;
  // Set to -1 in the header of an if, for or switch, where a '{' after a name opens the body and
  // not a composite literal. Brackets raise it by one, so inside parentheses such literals are
  // allowed again.
  int expr_lev_ = 0;
  // While true, ParseBinaryExpr reads '=' as a mistyped '=='. It must be false on the left side of
  // an assignment, or the '=' would be swallowed.
  bool in_rhs_ = false;
  // Levels now open, counted by Nest and by the loops that build left-leaning chains.
  int depth_ = 0;
  // Counts dropped reports too, unlike the size of errors_.
  int reports_ = 0;
  // Where Advance last stopped, and below how often it has stopped there again without progress.
  Pos sync_pos_;
  int sync_count_ = 0;
  std::vector<std::pair<Pos, std::string>> errors_;
};

// Orders by line, then column. It is strict, as std::stable_sort requires.
bool Before(Pos a, Pos b) { return a.line < b.line || (a.line == b.line && a.col < b.col); }

void Parser::Report(Pos pos, std::string msg, bool always) {
  // Counted before the filter below, so a loop that keeps failing on one line is stopped as well.
  if (++reports_ > kMaxReports) throw Bailout{};
  // One error a line: the later ones are mostly consequences of the first.
  if (!always && !errors_.empty() && errors_.back().first.line == pos.line) return;
  errors_.emplace_back(pos, std::move(msg));
  // The check follows the insertion, so errors_ is never empty when a Bailout is thrown.
  if (static_cast<int>(errors_.size()) >= kMaxErrors) throw Bailout{};
}

void Parser::ErrorExpected(Pos pos, std::string_view what) {
  std::string msg = "expected " + std::string(what);
  // The "found" part describes the current token, so it is added only when the error is about that
  // token. Methods that complain about something already read pass an older position and get the
  // short message.
  if (pos.line == pos_.line && pos.col == pos_.col) {
    // An automatic semicolon has the text "\n" and a typed one ";", so users are not told of a
    // semicolon they never wrote.
    if (tok_ == Tok::SEMICOLON && lit_ == "\n") {
      msg += ", found newline";
    } else if (IsLiteral(tok_)) {
      msg += ", found " + lit_;
    } else {
      msg += ", found '" + std::string(TokString(tok_)) + "'";
    }
  }
  Error(pos, std::move(msg));
}

// Consumes a token even when it is the wrong one, so a failed Expect still moves on. Returns the
// position of the token it looked at.
Pos Parser::Expect(Tok tok) {
  Pos pos = pos_;
  if (tok_ != tok) ErrorExpected(pos, "'" + std::string(TokString(tok)) + "'");
  Next();
  return pos;
}

Pos Parser::ExpectClosing(Tok tok, std::string_view context) {
  // A line break before the closing bracket makes the lexer insert a semicolon. Naming the missing
  // comma explains that better, and stepping over it lets Expect find the bracket.
  if (tok_ != tok && tok_ == Tok::SEMICOLON && lit_ == "\n") {
    Error(pos_, "missing ',' before newline in " + std::string(context));
    Next();
  }
  return Expect(tok);
}

// Ends a statement, specification or field.
void Parser::ExpectSemi() {
  // The semicolon may be left out before ')' and '}', as in "{ return }". The bracket is not
  // consumed.
  if (tok_ == Tok::RPAREN || tok_ == Tok::RBRACE) return;
  // A comma is taken as a mistyped semicolon, so nothing after it needs to be skipped.
  if (tok_ == Tok::COMMA) {
    ErrorExpected(pos_, "';'");
    Next();
  } else if (tok_ == Tok::SEMICOLON) {
    Next();
  } else {
    ErrorExpected(pos_, "';'");
    Advance(IsStmtStart);
  }
}

// Tells a list loop whether to go on. A missing comma is reported but still gives true, and the
// caller's Next then drops the token standing in its place. False comes only at the closing token,
// which is left for the caller.
bool Parser::AtComma(std::string_view context, Tok follow) {
  if (tok_ == Tok::COMMA) return true;
  if (tok_ != follow) {
    std::string msg = "missing ','";
    if (tok_ == Tok::SEMICOLON && lit_ == "\n") msg += " before newline";
    Error(pos_, msg + " in " + std::string(context));
    return true;
  }
  return false;
}

// Skips tokens until one satisfies the given test or the text ends.
void Parser::Advance(bool (*to)(Tok)) {
  for (; tok_ != Tok::END; Next()) {
    if (!to(tok_)) continue;
    // A caller may fail again on the very token it was brought to. The same place is returned at
    // most ten more times; after that neither test holds and the loop steps over the token, which
    // rules out an endless cycle.
    if (pos_.line == sync_pos_.line && pos_.col == sync_pos_.col && sync_count_ < 10) {
      sync_count_++;
      return;
    }
    if (Before(sync_pos_, pos_)) {
      sync_pos_ = pos_;
      sync_count_ = 0;
      return;
    }
  }
}

// Never returns null. If no name stands here, Expect reports and consumes the token, and the node
// gets the name "_".
NodePtr Parser::ParseIdent() {
  auto id = MakeNode(NodeKind::Ident, pos_);
  if (tok_ == Tok::IDENT) {
    id->text = lit_;
    Next();
  } else {
    id->text = "_";
    Expect(Tok::IDENT);
  }
  return id;
}

// The list has at least one entry, so callers may use its front.
std::vector<NodePtr> Parser::ParseIdentList() {
  std::vector<NodePtr> list;
  list.push_back(ParseIdent());
  while (tok_ == Tok::COMMA) {
    Next();
    list.push_back(ParseIdent());
  }
  return list;
}

// Imports are read only directly after the package clause; a later one reaches ParseDecl, which
// reports that it expected a declaration.
File Parser::ParseFile() {
  File file;
  Expect(Tok::PACKAGE);
  file.package = ParseIdent()->text;
  ExpectSemi();
  // With a broken package clause nothing further is read, which spares the user a chain of
  // follow-up errors.
  if (!errors_.empty()) return file;
  while (tok_ == Tok::IMPORT) file.decls.push_back(ParseGenDecl(Tok::IMPORT));
  while (tok_ != Tok::END) file.decls.push_back(ParseDecl(IsDeclStart));
  return file;
}

// --- Declarations ----------------------------------------------------------

NodePtr Parser::ParseDecl(bool (*sync)(Tok)) {
  // The sync set comes from the caller: declaration keywords at the top level, statement keywords
  // inside a function.
  switch (tok_) {
    case Tok::CONST: case Tok::VAR: case Tok::TYPE: return ParseGenDecl(tok_);
    case Tok::FUNC: return ParseFuncDecl();
    default: {
      Pos pos = pos_;
      ErrorExpected(pos, "declaration");
      Advance(sync);
      return MakeNode(NodeKind::Bad, pos);
    }
  }
}

// The node lists one specification, or all those of a parenthesized group, in which case flag is
// set.
NodePtr Parser::ParseGenDecl(Tok keyword) {
  auto decl = MakeNode(NodeKind::GenDecl, pos_);
  decl->tok = keyword;
  Expect(keyword);
  // Numbers the lines of a const group from 0. Here it serves only to tell the first line from the
  // later ones.
  int iota = 0;
  const auto spec = [&] {
    switch (keyword) {
      case Tok::IMPORT: return ParseImportSpec();
      case Tok::TYPE: return ParseTypeSpec();
      default: return ParseValueSpec(keyword, iota++);
    }
  };
  if (tok_ == Tok::LPAREN) {
    decl->flag = true;
    Next();
    while (tok_ != Tok::RPAREN && tok_ != Tok::END) decl->list.push_back(spec());
    // The loop above also stops at the end of the text, so an unclosed group is reported here.
    Expect(Tok::RPAREN);
    // Each specification consumes its own semicolon; this one is for the group's closing bracket.
    ExpectSemi();
  } else {
    decl->list.push_back(spec());
  }
  return decl;
}

// x holds the local name or "." and stays null without one; y holds the path with its quotes.
NodePtr Parser::ParseImportSpec() {
  auto spec = MakeNode(NodeKind::ImportSpec, pos_);
  if (tok_ == Tok::IDENT) {
    spec->x = ParseIdent();
  } else if (tok_ == Tok::PERIOD) {
    spec->x = MakeNode(NodeKind::Ident, pos_);
    spec->x->text = ".";
    Next();
  }
  if (tok_ == Tok::STRING) {
    spec->y = MakeNode(NodeKind::BasicLit, pos_);
    spec->y->tok = tok_;
    spec->y->text = lit_;
    Next();
  } else if (IsLiteral(tok_)) {
    Error(pos_, "import path must be a string");
    Next();
  } else {
    Error(pos_, "missing import path");
    Advance(IsExprEnd);
  }
  ExpectSemi();
  return spec;
}

// list holds the names, x the optional type and list2 the values. For "const (A = 1; B)" B arrives
// with iota 1, no type and no value, which is valid; "B int" on that line is an error, since a
// type needs a value.
NodePtr Parser::ParseValueSpec(Tok keyword, int iota) {
  auto spec = MakeNode(NodeKind::ValueSpec, pos_);
  spec->list = ParseIdentList();
  if (keyword == Tok::CONST) {
    // At once a semicolon or ')' means that both type and value are left out. Before '=',
    // TryIdentOrType returns null and x stays empty.
    if (tok_ != Tok::END && tok_ != Tok::SEMICOLON && tok_ != Tok::RPAREN) {
      spec->x = TryIdentOrType();
      if (tok_ == Tok::ASSIGN) {
        Next();
        spec->list2 = ParseList(true);
      }
    }
    // Only later lines of a group may repeat the previous value implicitly.
    if (spec->list2.empty() && (iota == 0 || spec->x)) Error(spec->pos, "missing constant value");
  } else {
    // A variable may omit its type only if a value follows.
    if (tok_ != Tok::ASSIGN) spec->x = ParseType();
    if (tok_ == Tok::ASSIGN) {
      Next();
      spec->list2 = ParseList(true);
    }
  }
  ExpectSemi();
  return spec;
}

NodePtr Parser::ParseTypeSpec() {
  auto spec = MakeNode(NodeKind::TypeSpec, pos_);
  spec->x = ParseIdent();
  // The '=' of an alias is passed over and not recorded, so "type A = B" gives the same tree as
  // "type A B".
  if (tok_ == Tok::ASSIGN) Next();
  spec->y = ParseType();
  ExpectSemi();
  return spec;
}

// list holds the receiver, y the name, init the signature and body the block. body stays null for
// a declaration without one.
NodePtr Parser::ParseFuncDecl() {
  auto decl = MakeNode(NodeKind::FuncDecl, pos_);
  Expect(Tok::FUNC);
  if (tok_ == Tok::LPAREN) ParseParameters(&decl->list);
  decl->y = ParseIdent();
  if (tok_ == Tok::LBRACK) {
    Error(pos_, "type parameters are not supported");
    Advance(IsStmtStart);
    // Returned without a signature; the recorded error keeps this node from reaching a user of the
    // tree.
    return decl;
  }
  auto type = MakeNode(NodeKind::FuncType, decl->pos);
  ParseParameters(&type->list);
  ParseResult(&type->list2);
  decl->init = std::move(type);
  if (tok_ == Tok::LBRACE) {
    decl->body = ParseBlockStmt();
    ExpectSemi();
  } else if (tok_ == Tok::SEMICOLON) {
    // A semicolon here ends a function without a body. If a '{' follows, the brace was put on its
    // own line, so that gets a message of its own and the body is still read.
    Next();
    if (tok_ == Tok::LBRACE) {
      Error(pos_, "unexpected semicolon or newline before {");
      decl->body = ParseBlockStmt();
      ExpectSemi();
    }
  } else {
    ExpectSemi();
  }
  return decl;
}

// --- Types -----------------------------------------------------------------

NodePtr Parser::ParseType() {
  // For places where a type is required: a missing one is reported and becomes a Bad node, so the
  // result is never null.
  Nest nest(this);
  NodePtr type = TryIdentOrType();
  if (!type) {
    Pos pos = pos_;
    ErrorExpected(pos, "type");
    Advance(IsExprEnd);
    return MakeNode(NodeKind::Bad, pos);
  }
  return type;
}

// Returns null and consumes nothing if no type starts here, which lets callers use it as a test.
// The tokens handled here and those in StartsType must stay the same.
NodePtr Parser::TryIdentOrType() {
  Nest nest(this);
  switch (tok_) {
    case Tok::IDENT: {
      NodePtr type = ParseTypeName();
      // An array length stands before the element type, so a '[' after a type name can only open
      // type arguments.
      if (tok_ == Tok::LBRACK) {
        // A generic instance T[A, B].
        Pos lbrack = pos_;
        Next();
        auto inst = MakeNode(NodeKind::IndexListExpr, lbrack);
        inst->x = std::move(type);
        inst->list.push_back(ParseType());
        while (tok_ == Tok::COMMA) {
          Next();
          // Allows a trailing comma, as in "T[A, B,]".
          if (tok_ != Tok::RBRACK) inst->list.push_back(ParseType());
        }
        Expect(Tok::RBRACK);
        return inst;
      }
      return type;
    }
    case Tok::LBRACK: {
      Pos lbrack = Expect(Tok::LBRACK);
      return ParseArrayType(lbrack, nullptr);
    }
    case Tok::STRUCT: return ParseStructType();
    case Tok::MUL: {
      auto star = MakeNode(NodeKind::StarExpr, pos_);
      Next();
      star->x = ParseType();
      return star;
    }
    case Tok::FUNC: return ParseFuncType();
    case Tok::INTERFACE: return ParseInterfaceType();
    case Tok::MAP: return ParseMapType();
    case Tok::CHAN: case Tok::ARROW: return ParseChanType();
    case Tok::LPAREN: {
      auto paren = MakeNode(NodeKind::ParenExpr, pos_);
      Next();
      paren->x = ParseType();
      Expect(Tok::RPAREN);
      return paren;
    }
    default: return nullptr;
  }
}

// Reads at most one qualifier: "p.T" becomes a selector, and a second period is left to the
// caller.
NodePtr Parser::ParseTypeName() {
  NodePtr ident = ParseIdent();
  if (tok_ != Tok::PERIOD) return ident;
  Next();
  auto sel = MakeNode(NodeKind::SelectorExpr, ident->pos);
  sel->x = std::move(ident);
  sel->y = ParseIdent();
  return sel;
}

// The '[' has already been consumed. In the result x is null for a slice, an Ellipsis for "[...]T"
// and the length expression otherwise; y is the element type.
NodePtr Parser::ParseArrayType(Pos lbrack, NodePtr len) {
  auto array = MakeNode(NodeKind::ArrayType, lbrack);
  if (!len) {
    // The length stands inside brackets, so a '{' in it cannot be taken for the body of an
    // enclosing if or for.
    expr_lev_++;
    if (tok_ == Tok::ELLIPSIS) {
      len = MakeNode(NodeKind::Ellipsis, pos_);
      Next();
    } else if (tok_ != Tok::RBRACK) {
      len = ParseRhs();
    }
    expr_lev_--;
  }
  if (tok_ == Tok::COMMA) {
    // Reported and skipped so that the ']' behind it still matches.
    Error(pos_, "unexpected comma; expecting ]");
    Next();
  }
  Expect(Tok::RBRACK);
  array->x = std::move(len);
  array->y = ParseType();
  return array;
}

// Each field has its names in list, the type in x and the tag in y. An embedded type is a field
// without names.
NodePtr Parser::ParseStructType() {
  auto type = MakeNode(NodeKind::StructType, pos_);
  Expect(Tok::STRUCT);
  Expect(Tok::LBRACE);
  while (tok_ == Tok::IDENT || tok_ == Tok::MUL || tok_ == Tok::LPAREN) {
    auto field = MakeNode(NodeKind::Field, pos_);
    if (tok_ == Tok::IDENT) {
      NodePtr name = ParseIdent();
      // One name followed by any of these has no type of its own, so the name itself is the
      // embedded type. Anything else makes it the first of a list, as in "a, b int".
      if (tok_ == Tok::PERIOD || tok_ == Tok::STRING || tok_ == Tok::SEMICOLON || tok_ == Tok::RBRACE) {
        // An embedded type.
        if (tok_ == Tok::PERIOD) {
          Next();
          auto sel = MakeNode(NodeKind::SelectorExpr, name->pos);
          sel->x = std::move(name);
          sel->y = ParseIdent();
          field->x = std::move(sel);
        } else {
          field->x = std::move(name);
        }
      } else {
        field->list.push_back(std::move(name));
        while (tok_ == Tok::COMMA) {
          Next();
          field->list.push_back(ParseIdent());
        }
        field->x = ParseType();
      }
    } else if (tok_ == Tok::MUL) {
      auto star = MakeNode(NodeKind::StarExpr, pos_);
      Next();
      star->x = ParseTypeName();
      field->x = std::move(star);
    } else {
      // The type inside the parentheses is read all the same, so the fields after it can be
      // checked.
      Error(pos_, "cannot parenthesize embedded type");
      Next();
      field->x = ParseTypeName();
      Expect(Tok::RPAREN);
    }
    if (tok_ == Tok::STRING) {
      field->y = MakeNode(NodeKind::BasicLit, pos_);
      field->y->tok = tok_;
      field->y->text = lit_;
      Next();
    }
    // Accepts '}' as well, which is what allows "struct{ x int }" on one line.
    ExpectSemi();
    type->list.push_back(std::move(field));
  }
  Expect(Tok::RBRACE);
  return type;
}

NodePtr Parser::ParseInterfaceType() {
  auto type = MakeNode(NodeKind::InterfaceType, pos_);
  Expect(Tok::INTERFACE);
  Expect(Tok::LBRACE);
  for (;;) {
    auto field = MakeNode(NodeKind::Field, pos_);
    if (tok_ == Tok::IDENT) {
      NodePtr name = ParseIdent();
      // A '(' after the name makes it a method, stored as a name with a FuncType. Without it the
      // name is an embedded type, possibly qualified.
      if (tok_ == Tok::LPAREN) {
        auto sig = MakeNode(NodeKind::FuncType, name->pos);
        ParseParameters(&sig->list);
        ParseResult(&sig->list2);
        field->list.push_back(std::move(name));
        field->x = std::move(sig);
      } else {
        field->x = std::move(name);
        if (tok_ == Tok::PERIOD) {
          Next();
          auto sel = MakeNode(NodeKind::SelectorExpr, field->x->pos);
          sel->x = std::move(field->x);
          sel->y = ParseIdent();
          field->x = std::move(sel);
        }
      }
    } else if (tok_ == Tok::TILDE) {
      auto tilde = MakeNode(NodeKind::UnaryExpr, pos_);
      tilde->tok = Tok::TILDE;
      Next();
      tilde->x = ParseType();
      field->x = std::move(tilde);
    } else if (tok_ != Tok::RBRACE && tok_ != Tok::END && TryIdentOrType() == nullptr) {
      break;
    } else if (tok_ == Tok::RBRACE || tok_ == Tok::END) {
      break;
    }
    // Further terms of a union are read for their syntax only; the field keeps the first.
    while (tok_ == Tok::OR) {
      Next();
      if (tok_ == Tok::TILDE) Next();
      ParseType();
    }
    type->list.push_back(std::move(field));
    ExpectSemi();
  }
  Expect(Tok::RBRACE);
  return type;
}

NodePtr Parser::ParseMapType() {
  auto type = MakeNode(NodeKind::MapType, pos_);
  Expect(Tok::MAP);
  Expect(Tok::LBRACK);
  type->x = ParseType();
  Expect(Tok::RBRACK);
  type->y = ParseType();
  return type;
}

// tok records the direction: CHAN for both ways, ASSIGN as the mark for send-only "chan<- T", and
// ARROW for receive-only "<-chan T".
NodePtr Parser::ParseChanType() {
  auto type = MakeNode(NodeKind::ChanType, pos_);
  type->tok = Tok::CHAN;
  if (tok_ == Tok::CHAN) {
    Next();
    // An arrow after "chan" belongs to the channel type and not to its element, so "chan <-chan T"
    // is a send-only channel followed by an error at the second "chan"; Go needs parentheses
    // there.
    if (tok_ == Tok::ARROW) {
      Next();
      type->tok = Tok::ASSIGN;
    }
  } else {
    Expect(Tok::ARROW);
    Expect(Tok::CHAN);
    type->tok = Tok::ARROW;
  }
  type->x = ParseType();
  return type;
}

NodePtr Parser::ParseFuncType() {
  auto type = MakeNode(NodeKind::FuncType, pos_);
  Expect(Tok::FUNC);
  ParseParameters(&type->list);
  ParseResult(&type->list2);
  return type;
}

// Called only from ParseParameterList, so "...T" is not accepted as a type elsewhere.
NodePtr Parser::ParseDotsType() {
  auto dots = MakeNode(NodeKind::Ellipsis, pos_);
  Expect(Tok::ELLIPSIS);
  dots->x = ParseType();
  return dots;
}

void Parser::ParseParameters(std::vector<NodePtr>* fields) {
  if (tok_ == Tok::LBRACK) {
    Error(pos_, "type parameters are not supported");
    Advance(IsExprEnd);
  }
  Expect(Tok::LPAREN);
  if (tok_ != Tok::RPAREN) ParseParameterList(fields);
  Expect(Tok::RPAREN);
}

// The same ten tokens that TryIdentOrType accepts. It exists so that a decision can be made
// without consuming anything.
bool StartsType(Tok t) {
  return t == Tok::IDENT || t == Tok::MUL || t == Tok::ARROW || t == Tok::FUNC || t == Tok::CHAN || t == Tok::MAP ||
         t == Tok::STRUCT || t == Tok::INTERFACE || t == Tok::LPAREN || t == Tok::LBRACK;
}

// A lone identifier may be a name or a type, and only the rest of the list tells: "(a, b int)"
// against "(int, string)". So each one is first kept as a name, and the meaning is settled after
// the loop. Names that share a type end up in one field.
void Parser::ParseParameterList(std::vector<NodePtr>* fields) {
  struct Param {
    NodePtr name, type;
  };
  Pos start = pos_;
  std::vector<Param> params;
  // Counts entries with both a name and a type; zero means the list consists of types only.
  int named = 0;
  while (tok_ != Tok::RPAREN && tok_ != Tok::END) {
    Param par;
    if (tok_ == Tok::IDENT) {
      par.name = ParseIdent();
      switch (tok_) {
        case Tok::IDENT: case Tok::MUL: case Tok::ARROW: case Tok::FUNC: case Tok::CHAN: case Tok::MAP:
        case Tok::STRUCT: case Tok::INTERFACE: case Tok::LPAREN:
          par.type = ParseType();
          break;
        case Tok::LBRACK: {
          // name []T, name [N]T, or a generic instance T[A].
          Pos lbrack = pos_;
          Next();
          // "[]" and "[...]" cannot be type arguments, so the identifier before them is a name.
          if (tok_ == Tok::RBRACK || tok_ == Tok::ELLIPSIS) {
            par.type = ParseArrayType(lbrack, nullptr);
            break;
          }
          expr_lev_++;
          // This may be an array length or a type argument. A plain type name also parses as an
          // expression, so both go through ParseRhs.
          NodePtr first = ParseRhs();
          std::vector<NodePtr> rest;
          while (tok_ == Tok::COMMA) {
            Next();
            if (tok_ != Tok::RBRACK) rest.push_back(ParseType());
          }
          expr_lev_--;
          Expect(Tok::RBRACK);
          // What follows the ']' decides: in "a [4]T" a type comes next, so a is a name and this
          // is its array type. In "T[A]" none does, and T is a generic type.
          if (rest.empty() && StartsType(tok_)) {
            auto array = MakeNode(NodeKind::ArrayType, lbrack);
            array->x = std::move(first);
            array->y = ParseType();
            par.type = std::move(array);
          } else {
            auto inst = MakeNode(NodeKind::IndexListExpr, lbrack);
            // Taking the name away turns the entry into an unnamed parameter.
            inst->x = std::move(par.name);
            inst->list.push_back(std::move(first));
            for (auto& r : rest) inst->list.push_back(std::move(r));
            par.type = std::move(inst);
          }
          break;
        }
        case Tok::ELLIPSIS: par.type = ParseDotsType(); break;
        case Tok::PERIOD: {
          Next();
          auto sel = MakeNode(NodeKind::SelectorExpr, par.name->pos);
          // In "p.T" the supposed name was a package, so this entry too becomes an unnamed type.
          sel->x = std::move(par.name);
          sel->y = ParseIdent();
          par.type = std::move(sel);
          break;
        }
        default: break;
      }
    } else if (StartsType(tok_)) {
      par.type = ParseType();
    } else if (tok_ == Tok::ELLIPSIS) {
      par.type = ParseDotsType();
    } else {
      ErrorExpected(pos_, "')'");
      Advance(IsExprEnd);
    }
    // After an error neither part is set, and such an entry is not kept.
    if (par.name || par.type) {
      if (par.name && par.type) named++;
      params.push_back(std::move(par));
    }
    if (!AtComma("parameter list", Tok::RPAREN)) break;
    Next();
  }
  // Only errors were read; the code below needs at least one entry.
  if (params.empty()) return;
  if (named == 0) {
    for (auto& par : params) {
      // With no named entry at all, each lone identifier was a type after all.
      if (par.name) par.type = std::move(par.name);
    }
  } else if (named != static_cast<int>(params.size())) {
    bool ok = true;
    const Node* type = nullptr;
    // Walks backwards, since a name takes the type written after it. "(a, b int)" passes: b brings
    // the type that a needs. "(a int, string)" fails, as no type follows the last entry.
    for (size_t i = params.size(); i-- > 0;) {
      Param& par = params[i];
      if (par.type) {
        type = par.type.get();
        if (!par.name) ok = false;
      } else if (type == nullptr) {
        ok = false;
      }
    }
    if (!ok) Error(start, "mixed named and unnamed parameters");
  }
  // Groups: consecutive names share the type written after the last of them.
  auto field = MakeNode(NodeKind::Field, params.front().name ? params.front().name->pos : params.front().type->pos);
  for (auto& par : params) {
    if (par.name) field->list.push_back(std::move(par.name));
    if (par.type) {
      field->x = std::move(par.type);
      fields->push_back(std::move(field));
      field = MakeNode(NodeKind::Field, pos_);
    }
  }
  // Names are left over only after the mixing error above. The Bad type gives their field a type
  // node like the others.
  if (!field->list.empty()) {
    field->x = MakeNode(NodeKind::Bad, field->list.front()->pos);
    fields->push_back(std::move(field));
  }
}

// A single result without parentheses becomes one unnamed field. If no type starts here the
// function has no result and nothing is added.
void Parser::ParseResult(std::vector<NodePtr>* fields) {
  if (tok_ == Tok::LPAREN) {
    ParseParameters(fields);
    return;
  }
  NodePtr type = TryIdentOrType();
  if (type) {
    auto field = MakeNode(NodeKind::Field, type->pos);
    field->x = std::move(type);
    fields->push_back(std::move(field));
  }
}

// --- Expressions -----------------------------------------------------------

NodePtr Parser::ParseExpr() { return ParseBinaryExpr(1); }

// Saves and restores in_rhs_ because calls nest. An exception skips the restoring, which does no
// harm since a Bailout ends the whole parse.
NodePtr Parser::ParseRhs() {
  bool old = in_rhs_;
  in_rhs_ = true;
  NodePtr x = CheckExpr(ParseExpr());
  in_rhs_ = old;
  return x;
}

// For arguments and parenthesized operands, where a type is legal, as in "make([]int, 3)".
NodePtr Parser::ParseRhsOrType() {
  bool old = in_rhs_;
  in_rhs_ = true;
  NodePtr x = CheckExprOrType(ParseExpr());
  in_rhs_ = old;
  return x;
}

// Types can be operands for the sake of conversions and literals, so a place that needs a value
// filters them out afterwards. x must not be null; the result is x itself, with its parentheses,
// or a Bad node.
NodePtr Parser::CheckExpr(NodePtr x) {
  switch (Unparen(x.get())->kind) {
    case NodeKind::Bad: case NodeKind::Ident: case NodeKind::BasicLit: case NodeKind::FuncLit:
    case NodeKind::CompositeLit: case NodeKind::SelectorExpr: case NodeKind::IndexExpr: case NodeKind::IndexListExpr:
    // StarExpr passes because "*p" may be a dereference or a pointer type, and the syntax alone
    // does not tell.
    case NodeKind::SliceExpr: case NodeKind::TypeAssertExpr: case NodeKind::CallExpr: case NodeKind::StarExpr:
    case NodeKind::UnaryExpr: case NodeKind::BinaryExpr:
      return x;
    default:
      ErrorExpected(x->pos, "expression");
      return MakeNode(NodeKind::Bad, x->pos);
  }
}

NodePtr Parser::CheckExprOrType(NodePtr x) {
  const Node* t = Unparen(x.get());
  // "[...]T" makes sense only in front of a literal's braces, so it is an error once the
  // expression turned out to be something else. Other types pass.
  if (t->kind == NodeKind::ArrayType && t->x && t->x->kind == NodeKind::Ellipsis) {
    Error(t->x->pos, "expected array length, found '...'");
    return MakeNode(NodeKind::Bad, x->pos);
  }
  return x;
}

// Never returns an empty list. Pass false for what may be the left side of an assignment, so that
// the '=' is left for the caller.
std::vector<NodePtr> Parser::ParseList(bool in_rhs) {
  bool old = in_rhs_;
  in_rhs_ = in_rhs;
  std::vector<NodePtr> list;
  list.push_back(CheckExpr(ParseExpr()));
  while (tok_ == Tok::COMMA) {
    Next();
    list.push_back(CheckExpr(ParseExpr()));
  }
  in_rhs_ = old;
  return list;
}

// Precedence climbing: prec1 is the weakest operator this call may take. The right operand is
// parsed one level tighter, which makes operators group to the left: in "a - b - c*d" the first
// right side stops at the second '-', giving (a - b), and the next one takes c*d whole. A token
// that is no operator must have a precedence below 1, or the outermost call would not stop at it.
NodePtr Parser::ParseBinaryExpr(int prec1) {
  NodePtr x = ParseUnaryExpr();
  // Each operator of a chain deepens the tree by one: count them as nesting.
  int levels = 0;
  // Gives the counted levels back on each way out, exceptions included. It holds a pointer because
  // the count still grows after this line.
  struct Release {
    Parser* p;
    int* levels;
    ~Release() { p->depth_ -= *levels; }
  } release{this, &levels};
  for (;;) {
    Tok op = tok_;
    // In "x = a = b" the second '=' is handled as a comparison. Expect(op) then reports that '=='
    // was expected, and the right operand is still read.
    if (in_rhs_ && op == Tok::ASSIGN) op = Tok::EQL;
    int prec = Precedence(op);
    if (prec < prec1) return x;
    levels++;
    if (++depth_ > kMaxNestingDepth) {
      Report(pos_, "exceeded max nesting depth", true);
      throw Bailout{};
    }
    // A binary expression is positioned at its left operand, not at the operator.
    Pos pos = x->pos;
    Expect(op);
    auto bin = MakeNode(NodeKind::BinaryExpr, pos);
    bin->tok = op;
    NodePtr y = ParseBinaryExpr(prec + 1);
    bin->x = CheckExpr(std::move(x));
    bin->y = CheckExpr(std::move(y));
    x = std::move(bin);
  }
}

NodePtr Parser::ParseUnaryExpr() {
  // Prefix operators recurse directly, so a long run such as "!!!!x" is bounded here.
  Nest nest(this);
  switch (tok_) {
    case Tok::ADD: case Tok::SUB: case Tok::NOT: case Tok::XOR: case Tok::AND: case Tok::TILDE: case Tok::ARROW: {
      auto un = MakeNode(NodeKind::UnaryExpr, pos_);
      un->tok = tok_;
      Next();
      un->x = CheckExpr(ParseUnaryExpr());
      return un;
    }
    case Tok::MUL: {
      auto star = MakeNode(NodeKind::StarExpr, pos_);
      Next();
      // A type is allowed behind '*', since "*[]int" may turn out to be a pointer type.
      star->x = CheckExprOrType(ParseUnaryExpr());
      return star;
    }
    default: return ParsePrimaryExpr();
  }
}

// Reads an operand and then wraps it once for each suffix, so "a.b[i](c)" becomes a call of an
// index of a selector.
NodePtr Parser::ParsePrimaryExpr() {
  NodePtr x = ParseOperand();
  int levels = 0;
  struct Release {
    Parser* p;
    int* levels;
    ~Release() { p->depth_ -= *levels; }
  } release{this, &levels};
  for (;;) {
    // The chain adds depth without recursion, so it is counted by hand; code that walks the tree
    // later would meet that depth.
    levels++;
    if (++depth_ > kMaxNestingDepth) {
      Report(pos_, "exceeded max nesting depth", true);
      throw Bailout{};
    }
    switch (tok_) {
      case Tok::PERIOD: {
        Next();
        if (tok_ == Tok::IDENT) {
          x = CheckExprOrType(std::move(x));
          auto sel = MakeNode(NodeKind::SelectorExpr, x->pos);
          sel->x = std::move(x);
          sel->y = ParseIdent();
          x = std::move(sel);
        } else if (tok_ == Tok::LPAREN) {
          x = CheckExpr(std::move(x));
          auto as = MakeNode(NodeKind::TypeAssertExpr, x->pos);
          Next();
          if (tok_ == Tok::TYPE) {
            // For "x.(type)" y stays null, which is how IsTypeSwitchGuard recognizes it.
            Next();
          } else {
            as->y = ParseType();
          }
          Expect(Tok::RPAREN);
          as->x = std::move(x);
          x = std::move(as);
        } else {
          Pos pos = pos_;
          ErrorExpected(pos, "selector or type assertion");
          // A '}' is kept so that a selector left unfinished at the end of a block does not
          // unbalance the braces.
          if (tok_ != Tok::RBRACE) Next();
          auto sel = MakeNode(NodeKind::SelectorExpr, x->pos);
          sel->x = std::move(x);
          sel->y = MakeNode(NodeKind::Ident, pos);
          sel->y->text = "_";
          x = std::move(sel);
        }
        break;
      }
      case Tok::LBRACK: x = ParseIndexOrSlice(CheckExpr(std::move(x))); break;
      // What is called may be a type: "[]byte(s)" is a conversion and looks the same here.
      case Tok::LPAREN: x = ParseCall(CheckExprOrType(std::move(x))); break;
      case Tok::LBRACE: {
        // Decides whether the '{' starts a composite literal or belongs to the statement around
        // the expression.
        const Node* t = Unparen(x.get());
        switch (t->kind) {
          case NodeKind::Bad: case NodeKind::Ident: case NodeKind::SelectorExpr: case NodeKind::IndexExpr:
          case NodeKind::IndexListExpr:
            // In "if x {" the brace opens the body. "if (x{}) == y {" works because the
            // parentheses raised the level from -1 to 0.
            if (expr_lev_ < 0) return x;
            break;
          // Written-out types cannot be values, so their '{' begins a literal even in a header, as
          // in "for _, v := range []int{1, 2} {".
          case NodeKind::ArrayType: case NodeKind::StructType: case NodeKind::MapType: break;
          default: return x;
        }
        // Reported, but the literal is still read so that its braces match.
        if (t != x.get()) Error(t->pos, "cannot parenthesize type in composite literal");
        x = ParseLiteralValue(std::move(x));
        break;
      }
      default: return x;
    }
  }
}

// Names and literals are handled first; a type is tried last. If nothing fits, the result is a Bad
// node and never null.
NodePtr Parser::ParseOperand() {
  switch (tok_) {
    case Tok::IDENT: return ParseIdent();
    case Tok::INT: case Tok::FLOAT: case Tok::IMAG: case Tok::CHAR: case Tok::STRING: {
      auto lit = MakeNode(NodeKind::BasicLit, pos_);
      lit->tok = tok_;
      lit->text = lit_;
      Next();
      return lit;
    }
    case Tok::LPAREN: {
      auto paren = MakeNode(NodeKind::ParenExpr, pos_);
      Next();
      expr_lev_++;
      paren->x = ParseRhsOrType();
      expr_lev_--;
      Expect(Tok::RPAREN);
      return paren;
    }
    // Must come before TryIdentOrType, which would read the signature and leave the body of a
    // function literal behind.
    case Tok::FUNC: return ParseFuncTypeOrLit();
    default: break;
  }
  if (NodePtr type = TryIdentOrType()) return type;
  Pos pos = pos_;
  ErrorExpected(pos, "operand");
  Advance(IsStmtStart);
  return MakeNode(NodeKind::Bad, pos);
}

NodePtr Parser::ParseIndexOrSlice(NodePtr x) {
  Expect(Tok::LBRACK);
  // An empty index is reported and its ']' consumed, so suffixes after it are still read.
  if (tok_ == Tok::RBRACK) {
    ErrorExpected(pos_, "operand");
    auto index = MakeNode(NodeKind::IndexExpr, x->pos);
    index->y = MakeNode(NodeKind::Bad, pos_);
    Next();
    index->x = std::move(x);
    return index;
  }
  expr_lev_++;
  // Slot k holds what follows the k-th colon. "a[1:2]" fills slots 0 and 1 and leaves slot 2 null.
  NodePtr index[3];
  Pos colons[2];
  int ncolons = 0;
  std::vector<NodePtr> args;
  // A type is allowed too, since "f[int]" looks like an index.
  if (tok_ != Tok::COLON) index[0] = ParseRhsOrType();
  if (tok_ == Tok::COLON) {
    while (tok_ == Tok::COLON && ncolons < 2) {
      colons[ncolons++] = pos_;
      Next();
      if (tok_ != Tok::COLON && tok_ != Tok::RBRACK && tok_ != Tok::END) index[ncolons] = ParseRhs();
    }
  } else if (tok_ == Tok::COMMA) {
    // A comma means a list of type arguments; what was read as the index becomes the first of
    // them.
    args.push_back(std::move(index[0]));
    while (tok_ == Tok::COMMA) {
      Next();
      if (tok_ != Tok::RBRACK && tok_ != Tok::END) args.push_back(ParseType());
    }
  }
  expr_lev_--;
  Expect(Tok::RBRACK);
  if (ncolons > 0) {
    if (ncolons == 2) {
      // With two colons only the low bound may be left out: "a[:2:3]" is valid, "a[1::3]" is not.
      if (!index[1]) Error(colons[0], "middle index required in 3-index slice");
      if (!index[2]) Error(colons[1], "final index required in 3-index slice");
    }
    auto slice = MakeNode(NodeKind::SliceExpr, x->pos);
    slice->x = std::move(x);
    // The list has three entries, with null for an omitted bound, so whoever reads it must test
    // each one.
    for (auto& i : index) slice->list.push_back(std::move(i));
    return slice;
  }
  // Without a comma "T[A]" stays an IndexExpr, since at this point it cannot be told from indexing
  // a value.
  if (args.empty()) {
    auto node = MakeNode(NodeKind::IndexExpr, x->pos);
    node->x = std::move(x);
    node->y = std::move(index[0]);
    return node;
  }
  auto inst = MakeNode(NodeKind::IndexListExpr, x->pos);
  inst->x = std::move(x);
  inst->list = std::move(args);
  return inst;
}

// flag records that the last argument was followed by "...".
NodePtr Parser::ParseCall(NodePtr fun) {
  auto call = MakeNode(NodeKind::CallExpr, fun->pos);
  call->x = std::move(fun);
  Expect(Tok::LPAREN);
  expr_lev_++;
  // After "..." no further argument is read, though a trailing comma is still accepted.
  while (tok_ != Tok::RPAREN && tok_ != Tok::END && !call->flag) {
    call->list.push_back(ParseRhsOrType());
    if (tok_ == Tok::ELLIPSIS) {
      call->flag = true;
      Next();
    }
    if (!AtComma("argument list", Tok::RPAREN)) break;
    Next();
  }
  expr_lev_--;
  ExpectClosing(Tok::RPAREN, "argument list");
  return call;
}

// type is null for an inner literal that leaves its type out, as in "[][]int{{1}, {2}}"; the node
// is then positioned at its brace.
NodePtr Parser::ParseLiteralValue(NodePtr type) {
  Nest nest(this);
  auto lit = MakeNode(NodeKind::CompositeLit, type ? type->pos : pos_);
  lit->x = std::move(type);
  Expect(Tok::LBRACE);
  expr_lev_++;
  while (tok_ != Tok::RBRACE && tok_ != Tok::END) {
    lit->list.push_back(ParseElement());
    if (!AtComma("composite literal", Tok::RBRACE)) break;
    Next();
  }
  expr_lev_--;
  ExpectClosing(Tok::RBRACE, "composite literal");
  return lit;
}

NodePtr Parser::ParseElement() {
  // A key may be a brace literal as well as a value, so both sides of the colon use this.
  const auto value = [&] { return tok_ == Tok::LBRACE ? ParseLiteralValue(nullptr) : CheckExpr(ParseExpr()); };
  NodePtr x = value();
  if (tok_ == Tok::COLON) {
    auto kv = MakeNode(NodeKind::KeyValueExpr, x->pos);
    Next();
    kv->x = std::move(x);
    kv->y = value();
    return kv;
  }
  return x;
}

NodePtr Parser::ParseFuncTypeOrLit() {
  NodePtr type = ParseFuncType();
  // Without a body this is just a function type, for instance in a conversion.
  if (tok_ != Tok::LBRACE) return type;
  auto lit = MakeNode(NodeKind::FuncLit, type->pos);
  lit->x = std::move(type);
  // If the literal stands in the header of an if, this lifts the level from -1 to 0, so composite
  // literals inside its body are read normally.
  expr_lev_++;
  lit->body = ParseBlockStmt();
  expr_lev_--;
  return lit;
}

// --- Statements ------------------------------------------------------------

std::vector<NodePtr> Parser::ParseStmtList() {
  std::vector<NodePtr> list;
  // Stops at case and default too, so that blocks and switch or select clauses can share it. The
  // ending token is left for the caller.
  while (tok_ != Tok::CASE && tok_ != Tok::DEFAULT && tok_ != Tok::RBRACE && tok_ != Tok::END) {
    list.push_back(ParseStmt());
  }
  return list;
}

// Does not consume the semicolon after the '}', because an else, a call or a header may follow.
NodePtr Parser::ParseBlockStmt() {
  Nest nest(this);
  auto block = MakeNode(NodeKind::BlockStmt, pos_);
  Expect(Tok::LBRACE);
  block->list = ParseStmtList();
  Expect(Tok::RBRACE);
  return block;
}

// Except for a label, which leaves it to the statement behind it, each kind of statement takes
// care of its own semicolon.
NodePtr Parser::ParseStmt() {
  Nest nest(this);
  switch (tok_) {
    case Tok::CONST: case Tok::TYPE: case Tok::VAR: {
      auto stmt = MakeNode(NodeKind::DeclStmt, pos_);
      stmt->x = ParseDecl(IsStmtStart);
      return stmt;
    }
    case Tok::IDENT: case Tok::INT: case Tok::FLOAT: case Tok::IMAG: case Tok::CHAR: case Tok::STRING:
    case Tok::FUNC: case Tok::LPAREN: case Tok::LBRACK: case Tok::STRUCT: case Tok::MAP: case Tok::CHAN:
    case Tok::INTERFACE: case Tok::ADD: case Tok::SUB: case Tok::MUL: case Tok::AND: case Tok::XOR:
    case Tok::ARROW: case Tok::NOT: {
      bool is_range = false;
      NodePtr s = ParseSimpleStmt(true, false, &is_range);
      // The statement behind the label has already consumed the semicolon.
      if (s->kind != NodeKind::LabeledStmt) ExpectSemi();
      return s;
    }
    case Tok::GO: return ParseCallStmt(NodeKind::GoStmt, "go");
    case Tok::DEFER: return ParseCallStmt(NodeKind::DeferStmt, "defer");
    case Tok::RETURN: return ParseReturnStmt();
    case Tok::BREAK: case Tok::CONTINUE: case Tok::GOTO: case Tok::FALLTHROUGH: return ParseBranchStmt();
    case Tok::LBRACE: {
      NodePtr block = ParseBlockStmt();
      ExpectSemi();
      return block;
    }
    case Tok::IF: return ParseIfStmt();
    case Tok::SWITCH: return ParseSwitchStmt();
    case Tok::SELECT: return ParseSelectStmt();
    case Tok::FOR: return ParseForStmt();
    case Tok::SEMICOLON: {
      auto empty = MakeNode(NodeKind::EmptyStmt, pos_);
      // flag marks an empty statement that came from a line end and not from a written ';'.
      empty->flag = lit_ == "\n";
      Next();
      return empty;
    }
    // Reached only behind a label, as in "L: }", since ParseStmtList stops at this token. The
    // brace stays for the block.
    case Tok::RBRACE: {
      auto empty = MakeNode(NodeKind::EmptyStmt, pos_);
      empty->flag = true;
      return empty;
    }
    default: {
      Pos pos = pos_;
      ErrorExpected(pos, "statement");
      Advance(IsStmtStart);
      return MakeNode(NodeKind::Bad, pos);
    }
  }
}

bool IsAssignOp(Tok t) {
  switch (t) {
    case Tok::DEFINE: case Tok::ASSIGN: case Tok::ADD_ASSIGN: case Tok::SUB_ASSIGN: case Tok::MUL_ASSIGN:
    case Tok::QUO_ASSIGN: case Tok::REM_ASSIGN: case Tok::AND_ASSIGN: case Tok::OR_ASSIGN: case Tok::XOR_ASSIGN:
    case Tok::SHL_ASSIGN: case Tok::SHR_ASSIGN: case Tok::AND_NOT_ASSIGN:
      return true;
    default: return false;
  }
}

// Reads an expression list first and lets the next token decide what it was. The semicolon is left
// to the caller, since headers use this too. is_range is only ever set to true, so it must come in
// as false.
NodePtr Parser::ParseSimpleStmt(bool label_ok, bool range_ok, bool* is_range) {
  std::vector<NodePtr> x = ParseList(false);
  if (IsAssignOp(tok_)) {
    auto as = MakeNode(NodeKind::AssignStmt, x.front()->pos);
    as->tok = tok_;
    Next();
    // Only "=" and ":=" may introduce a range. Otherwise the keyword is read as an operand and
    // reported.
    if (range_ok && tok_ == Tok::RANGE && (as->tok == Tok::DEFINE || as->tok == Tok::ASSIGN)) {
      // The range clause is packed as a unary RANGE on the right side; ParseForStmt unpacks it.
      auto range = MakeNode(NodeKind::UnaryExpr, pos_);
      range->tok = Tok::RANGE;
      Next();
      range->x = ParseRhs();
      as->list2.push_back(std::move(range));
      *is_range = true;
    } else {
      as->list2 = ParseList(true);
    }
    as->list = std::move(x);
    if (as->tok == Tok::DEFINE) CheckDefine(*as);
    return as;
  }
  // Several expressions make sense only before an assignment. After the report the first one
  // stands for all.
  if (x.size() > 1) ErrorExpected(x.front()->pos, "1 expression");
  switch (tok_) {
    case Tok::COLON: {
      Pos colon = pos_;
      Next();
      // A label must be a plain name, and label_ok is false in headers and wherever else a colon
      // cannot follow one.
      if (label_ok && x.front()->kind == NodeKind::Ident) {
        auto labeled = MakeNode(NodeKind::LabeledStmt, x.front()->pos);
        labeled->x = std::move(x.front());
        labeled->y = ParseStmt();
        return labeled;
      }
      Error(colon, "illegal label declaration");
      return MakeNode(NodeKind::Bad, x.front()->pos);
    }
    case Tok::ARROW: {
      auto send = MakeNode(NodeKind::SendStmt, x.front()->pos);
      Next();
      send->x = std::move(x.front());
      send->y = ParseRhs();
      return send;
    }
    case Tok::INC: case Tok::DEC: {
      auto inc = MakeNode(NodeKind::IncDecStmt, x.front()->pos);
      inc->tok = tok_;
      inc->x = std::move(x.front());
      Next();
      return inc;
    }
    default: {
      auto stmt = MakeNode(NodeKind::ExprStmt, x.front()->pos);
      stmt->x = std::move(x.front());
      return stmt;
    }
  }
}

// Only reports; the tree stays as it is. Whether at least one name is new is not a question of
// syntax and is not asked here.
void Parser::CheckDefine(const Node& as) {
  for (const NodePtr& target : as.list) {
    if (target->kind != NodeKind::Ident) ErrorExpected(target->pos, "identifier on left side of :=");
  }
}

// Shared by go and defer; the caller has already seen the keyword.
NodePtr Parser::ParseCallStmt(NodeKind kind, std::string_view what) {
  auto stmt = MakeNode(kind, pos_);
  Next();
  NodePtr x = ParseRhs();
  const Node* t = Unparen(x.get());
  // Parentheses are reported but do not spoil the statement, as the call inside them is still
  // used.
  if (t != x.get()) Error(x->pos, base::Sprintf("expression in %s must not be parenthesized", what));
  if (t->kind == NodeKind::CallExpr) {
    stmt->x = std::move(x);
  } else if (t->kind != NodeKind::Bad) {
    Error(pos_, base::Sprintf("expression in %s must be function call", what));
  }
  ExpectSemi();
  if (!stmt->x) return MakeNode(NodeKind::Bad, stmt->pos);
  return stmt;
}

NodePtr Parser::ParseReturnStmt() {
  auto stmt = MakeNode(NodeKind::ReturnStmt, pos_);
  Expect(Tok::RETURN);
  // The lexer puts a semicolon after "return" at a line end, so values on the next line are not
  // taken as results.
  if (tok_ != Tok::SEMICOLON && tok_ != Tok::RBRACE) stmt->list = ParseList(true);
  ExpectSemi();
  return stmt;
}

NodePtr Parser::ParseBranchStmt() {
  auto stmt = MakeNode(NodeKind::BranchStmt, pos_);
  stmt->tok = tok_;
  Next();
  // A label must stand on the same line, for the same reason as a result after return. fallthrough
  // takes none, so a name behind it is an error.
  if (stmt->tok != Tok::FALLTHROUGH && tok_ == Tok::IDENT) stmt->x = ParseIdent();
  ExpectSemi();
  return stmt;
}

// Headers read a simple statement before it is known whether it is the condition; this takes the
// expression out again. Null stays null, for a header without a condition. An assignment gives an
// error and a Bad node.
NodePtr Parser::MakeExpr(NodePtr s, std::string_view want) {
  if (!s) return nullptr;
  if (s->kind == NodeKind::ExprStmt) return std::move(s->x);
  std::string found = s->kind == NodeKind::AssignStmt ? "assignment" : "simple statement";
  Error(s->pos, base::Sprintf("expected %s, found %s (missing parentheses around composite literal?)", want, found));
  return MakeNode(NodeKind::Bad, s->pos);
}

// An else-if chain calls this method directly and bypasses ParseStmt, so it needs its own nesting
// guard.
NodePtr Parser::ParseIfStmt() {
  Nest nest(this);
  auto stmt = MakeNode(NodeKind::IfStmt, pos_);
  Expect(Tok::IF);
  if (tok_ == Tok::LBRACE) {
    Error(pos_, "missing condition in if statement");
    stmt->x = MakeNode(NodeKind::Bad, pos_);
  } else {
    int prev_lev = expr_lev_;
    // From here on a '{' after a name opens the body. The old level is put back before the body is
    // parsed.
    expr_lev_ = -1;
    NodePtr init;
    bool is_range = false;
    if (tok_ != Tok::SEMICOLON) {
      if (tok_ == Tok::VAR) {
        Next();
        Error(pos_, "var declaration not allowed in 'IF' initializer");
      }
      init = ParseSimpleStmt(false, false, &is_range);
    }
    NodePtr cond_stmt;
    Pos semi_pos;
    std::string semi_lit;
    // No '{' yet means that what was read was the initializer and a semicolon must follow.
    // Otherwise it was the condition all along and is moved over, which leaves init null.
    if (tok_ != Tok::LBRACE) {
      if (tok_ == Tok::SEMICOLON) {
        // Kept for the message below, since the token is gone by the time the condition turns out
        // to be missing.
        semi_pos = pos_;
        semi_lit = lit_;
        Next();
      } else {
        Expect(Tok::SEMICOLON);
      }
      if (tok_ != Tok::LBRACE) cond_stmt = ParseSimpleStmt(false, false, &is_range);
    } else {
      cond_stmt = std::move(init);
    }
    stmt->init = std::move(init);
    if (cond_stmt) {
      stmt->x = MakeExpr(std::move(cond_stmt), "boolean expression");
    } else if (semi_pos.line != 0) {
      // For "if x" with the '{' on the next line the lexer inserted the semicolon, so the message
      // speaks of the newline.
      Error(semi_pos, semi_lit == "\n" ? "unexpected newline, expecting { after if clause"
                                       : "missing condition in if statement");
    }
    if (!stmt->x) stmt->x = MakeNode(NodeKind::Bad, pos_);
    expr_lev_ = prev_lev;
  }
  stmt->body = ParseBlockStmt();
  // An else must follow the '}' on the same line; a line end would have come as a semicolon and
  // ended the statement.
  if (tok_ == Tok::ELSE) {
    Next();
    if (tok_ == Tok::IF) {
      // The inner if consumes the closing semicolon, so there is none to expect here.
      stmt->els = ParseIfStmt();
    } else if (tok_ == Tok::LBRACE) {
      stmt->els = ParseBlockStmt();
      ExpectSemi();
    } else {
      ErrorExpected(pos_, "if statement or block");
      stmt->els = MakeNode(NodeKind::Bad, pos_);
    }
  } else {
    ExpectSemi();
  }
  return stmt;
}

// Recognizes "x.(type)" alone or assigned to one name. '=' is accepted as well, so that the caller
// can report it instead of parsing the cases as expressions.
bool IsTypeSwitchGuard(const Node* s) {
  if (s == nullptr) return false;
  const auto is_guard = [](const Node* x) { return x->kind == NodeKind::TypeAssertExpr && !x->y; };
  if (s->kind == NodeKind::ExprStmt) return is_guard(s->x.get());
  if (s->kind == NodeKind::AssignStmt && s->list.size() == 1 && s->list2.size() == 1 && is_guard(s->list2[0].get())) {
    return s->tok == Tok::DEFINE || s->tok == Tok::ASSIGN;
  }
  return false;
}

// Reads the header of both kinds of switch the same way and tells them apart afterwards.
NodePtr Parser::ParseSwitchStmt() {
  Pos pos = Expect(Tok::SWITCH);
  NodePtr s1, s2;
  bool is_range = false;
  if (tok_ != Tok::LBRACE) {
    int prev_lev = expr_lev_;
    expr_lev_ = -1;
    if (tok_ != Tok::SEMICOLON) s2 = ParseSimpleStmt(false, false, &is_range);
    if (tok_ == Tok::SEMICOLON) {
      Next();
      // A semicolon shows that the statement read first was the initializer. The move leaves s2
      // null, which stands for a missing tag.
      s1 = std::move(s2);
      if (tok_ != Tok::LBRACE) s2 = ParseSimpleStmt(false, false, &is_range);
    }
    expr_lev_ = prev_lev;
  }
  // Must be settled before the body, since it decides whether the cases list types or expressions.
  bool type_switch = IsTypeSwitchGuard(s2.get());
  if (type_switch && s2->kind == NodeKind::AssignStmt && s2->tok == Tok::ASSIGN) {
    Error(s2->pos, "expected ':=', found '='");
  }
  auto body = MakeNode(NodeKind::BlockStmt, pos_);
  Expect(Tok::LBRACE);
  while (tok_ == Tok::CASE || tok_ == Tok::DEFAULT) {
    auto clause = MakeNode(NodeKind::CaseClause, pos_);
    if (tok_ == Tok::CASE) {
      Next();
      if (type_switch) {
        clause->list.push_back(ParseType());
        while (tok_ == Tok::COMMA) {
          Next();
          clause->list.push_back(ParseType());
        }
      } else {
        clause->list = ParseList(true);
      }
    } else {
      Expect(Tok::DEFAULT);
      // Marks the default clause, which has an empty list.
      clause->flag = true;
    }
    Expect(Tok::COLON);
    clause->list2 = ParseStmtList();
    body->list.push_back(std::move(clause));
  }
  Expect(Tok::RBRACE);
  ExpectSemi();
  auto stmt = MakeNode(type_switch ? NodeKind::TypeSwitchStmt : NodeKind::SwitchStmt, pos);
  stmt->init = std::move(s1);
  // The guard is kept whole in y because it may declare a name. An ordinary tag goes to x, and
  // stays null for "switch {".
  if (type_switch) {
    stmt->y = std::move(s2);
  } else {
    stmt->x = MakeExpr(std::move(s2), "switch expression");
  }
  stmt->body = std::move(body);
  return stmt;
}

// Each clause keeps its communication in x: a send, an assignment or a bare expression. It is null
// for default.
NodePtr Parser::ParseSelectStmt() {
  auto stmt = MakeNode(NodeKind::SelectStmt, pos_);
  Expect(Tok::SELECT);
  auto body = MakeNode(NodeKind::BlockStmt, pos_);
  Expect(Tok::LBRACE);
  while (tok_ == Tok::CASE || tok_ == Tok::DEFAULT) {
    auto clause = MakeNode(NodeKind::CommClause, pos_);
    if (tok_ == Tok::CASE) {
      Next();
      // Read with in_rhs_ off, so that the '=' in "case v = <-c:" is still there to be seen.
      std::vector<NodePtr> lhs = ParseList(false);
      if (tok_ == Tok::ARROW) {
        if (lhs.size() > 1) ErrorExpected(lhs.front()->pos, "1 expression");
        auto send = MakeNode(NodeKind::SendStmt, lhs.front()->pos);
        Next();
        send->x = std::move(lhs.front());
        send->y = ParseRhs();
        clause->x = std::move(send);
      } else if (tok_ == Tok::ASSIGN || tok_ == Tok::DEFINE) {
        // A receive can fill two targets, the value and whether the channel was still open.
        if (lhs.size() > 2) ErrorExpected(lhs.front()->pos, "1 or 2 expressions");
        auto as = MakeNode(NodeKind::AssignStmt, lhs.front()->pos);
        as->tok = tok_;
        Next();
        as->list = std::move(lhs);
        as->list2.push_back(ParseRhs());
        if (as->tok == Tok::DEFINE) CheckDefine(*as);
        clause->x = std::move(as);
      } else {
        if (lhs.size() > 1) ErrorExpected(lhs.front()->pos, "1 expression");
        auto es = MakeNode(NodeKind::ExprStmt, lhs.front()->pos);
        es->x = std::move(lhs.front());
        clause->x = std::move(es);
      }
    } else {
      Expect(Tok::DEFAULT);
    }
    Expect(Tok::COLON);
    clause->list2 = ParseStmtList();
    body->list.push_back(std::move(clause));
  }
  Expect(Tok::RBRACE);
  ExpectSemi();
  stmt->body = std::move(body);
  return stmt;
}

// Reads three forms of header: a range clause, a lone condition, and the three parts split by
// semicolons. s2 first holds whatever comes first and is moved once its role is clear.
NodePtr Parser::ParseForStmt() {
  Pos pos = Expect(Tok::FOR);
  NodePtr s1, s2, s3;
  bool is_range = false;
  if (tok_ != Tok::LBRACE) {
    int prev_lev = expr_lev_;
    expr_lev_ = -1;
    if (tok_ != Tok::SEMICOLON) {
      if (tok_ == Tok::RANGE) {
        // "for range x" has no variables, so an assignment with an empty left side is built to let
        // the code below treat both range forms alike.
        auto as = MakeNode(NodeKind::AssignStmt, pos_);
        auto range = MakeNode(NodeKind::UnaryExpr, pos_);
        range->tok = Tok::RANGE;
        Next();
        range->x = ParseRhs();
        as->list2.push_back(std::move(range));
        s2 = std::move(as);
        is_range = true;
      } else {
        s2 = ParseSimpleStmt(false, true, &is_range);
      }
    }
    if (!is_range && tok_ == Tok::SEMICOLON) {
      Next();
      // A semicolon makes the first statement the initializer, and s2 is free for the condition.
      s1 = std::move(s2);
      if (tok_ != Tok::SEMICOLON) s2 = ParseSimpleStmt(false, false, &is_range);
      ExpectSemi();
      if (tok_ != Tok::LBRACE) s3 = ParseSimpleStmt(false, false, &is_range);
    }
    expr_lev_ = prev_lev;
  }
  NodePtr body = ParseBlockStmt();
  ExpectSemi();
  // is_range implies that s2 is an assignment whose only right side is the unary RANGE node.
  if (is_range) {
    auto stmt = MakeNode(NodeKind::RangeStmt, pos);
    if (s2->list.size() > 2) {
      ErrorExpected(s2->list.back()->pos, "at most 2 expressions");
      return MakeNode(NodeKind::Bad, pos);
    }
    // ILLEGAL marks a range without variables, where there is neither '=' nor ':='.
    stmt->tok = s2->list.empty() ? Tok::ILLEGAL : s2->tok;
    if (!s2->list.empty()) stmt->x = std::move(s2->list[0]);
    if (s2->list.size() > 1) stmt->y = std::move(s2->list[1]);
    // The expression ranged over is stored in init; x and y hold the key and value targets.
    stmt->init = std::move(s2->list2[0]->x);
    stmt->body = std::move(body);
    return stmt;
  }
  auto stmt = MakeNode(NodeKind::ForStmt, pos);
  stmt->init = std::move(s1);
  // Stays null for "for {" and for an empty middle part, both of which loop without a condition.
  stmt->x = MakeExpr(std::move(s2), "boolean or range expression");
  stmt->post = std::move(s3);
  stmt->body = std::move(body);
  return stmt;
}

}  // namespace

// Succeeds only if not a single error was recorded; a partial tree is never handed out.
base::Result<File> ParseFile(std::string_view src) {
  Parser parser(src);
  File file;
  try {
    file = parser.ParseFile();
  } catch (const Bailout&) {
  }
  auto& errors = parser.errors();
  if (errors.empty()) return file;
  // Some checks report a place already passed, such as a colon of a slice, so errors can be out of
  // order. The stable sort keeps the reported order for equal positions.
  std::stable_sort(errors.begin(), errors.end(), [](const auto& a, const auto& b) { return Before(a.first, b.first); });
  std::string text;
  for (size_t i = 0; i < errors.size(); i++) {
    if (i > 0) text += "\n";
    // One message a line, each beginning with its position.
    text += errors[i].first.String() + ": " + errors[i].second;
  }
  return base::Fail(base::Error::New(text));
}

}  // namespace veskel::shader
