// The syntax tree of a shader source, which uses the Go programming
// language's syntax. The parser builds it, Compile reads it. One node record
// serves every kind; each kind uses the fields its comment in NodeKind names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "veskel/internal/shader/token.h"

namespace veskel::shader {

// A source position: line and column counted from 1, the column in bytes.
// Line 0 is an unknown position.
struct Pos {
  int32_t line = 0;
  int32_t col = 0;
  // "line:col", "line" when the column is 0, "-" when unknown.
  std::string String() const;
};

enum class NodeKind : uint8_t {
  // Expressions.
  Bad,             // a part that did not parse
  Ident,           // text: the name
  BasicLit,        // tok: INT FLOAT IMAG CHAR STRING; text: as written
  CompositeLit,    // x: the type (may be null), list: the elements
  ParenExpr,       // x
  SelectorExpr,    // x, y: the selected Ident
  IndexExpr,       // x, y: the index
  IndexListExpr,   // x, list: two or more indices
  SliceExpr,       // x, list: low, high, max (entries may be null)
  TypeAssertExpr,  // x, y: the type (null for .(type))
  CallExpr,        // x: the callee, list: the arguments, flag: "..." after the last
  StarExpr,        // x
  UnaryExpr,       // tok, x
  BinaryExpr,      // tok, x, y
  KeyValueExpr,    // x, y
  FuncLit,         // x: the FuncType, body
  Ellipsis,        // x: element type (may be null)
  // Types.
  ArrayType,       // x: length (null for []T, an Ellipsis for [...]T), y: element
  StructType,      // list: Fields
  FuncType,        // list: parameter Fields, list2: result Fields
  InterfaceType,   // list: Fields
  MapType,         // x: key, y: value
  ChanType,        // tok: ARROW (receive only), CHAN (both) or ASSIGN (send only), x: value
  Field,           // list: names, x: type, y: tag
  // Statements.
  DeclStmt,        // x: GenDecl
  EmptyStmt,
  LabeledStmt,     // x: label, y: statement
  ExprStmt,        // x
  SendStmt,        // x, y
  IncDecStmt,      // tok: INC or DEC, x
  AssignStmt,      // tok, list: targets, list2: values
  GoStmt,          // x: call
  DeferStmt,       // x: call
  ReturnStmt,      // list: results
  BranchStmt,      // tok, x: label (may be null)
  BlockStmt,       // list: statements
  IfStmt,          // init, x: condition, body, els
  CaseClause,      // list: expressions (flag: default), list2: statements
  SwitchStmt,      // init, x: tag, body
  TypeSwitchStmt,  // init, y: the assignment, body
  CommClause,      // x: the communication (null: default), list2: statements
  SelectStmt,      // body
  ForStmt,         // init, x: condition, post, body
  RangeStmt,       // tok: DEFINE, ASSIGN or ILLEGAL, x: key, y: value, init: the ranged expression, body
  // Declarations.
  GenDecl,         // tok: IMPORT CONST TYPE VAR, list: specs
  ValueSpec,       // list: names, x: type, list2: values
  TypeSpec,        // x: name, y: type
  ImportSpec,      // x: name (may be null), y: path
  FuncDecl,        // list: receiver Fields, y: name, init: FuncType, body (may be null)
};

struct Node;
using NodePtr = std::unique_ptr<Node>;

struct Node {
  NodeKind kind = NodeKind::Bad;
  Pos pos;
  Tok tok = Tok::ILLEGAL;
  bool flag = false;
  std::string text;
  NodePtr x, y, init, post, body, els;
  std::vector<NodePtr> list, list2;

  Node(NodeKind k, Pos p) : kind(k), pos(p) {}
};

// A parsed source file: the package name and the top-level declarations.
struct File {
  std::string package;
  std::vector<NodePtr> decls;
};

// A diagnostic rendering of a node for messages: its kind and a compact
// source-like form, e.g. "BasicLit(STRING \"a\")".
std::string Dump(const Node& node);
// An identifier's name, any other node's dump.
std::string NodeText(const Node& node);

}  // namespace veskel::shader
