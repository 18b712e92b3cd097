/*
 * Renders syntax tree nodes as short text for error messages. Dump looks up the kind's name and
 * wraps around it the source-like form that Print builds by walking the node's children, appending
 * to one string passed down the recursion. NodeText takes the shorter route for a plain identifier
 * and otherwise falls back to Dump. Pos::String gives the position that precedes a message.
 * Nothing here changes the tree or keeps state between calls.
 */
#include "veskel/internal/shader/ast.h"

#include <array>

#include "base/format.h"

namespace veskel::shader {
namespace {

// Indexed by the numeric value of NodeKind, so the names must stand in the order of the enum. The
// size is taken from FuncDecl as the last kind: a kind added behind it would index past the end,
// and a name left out here would shift the following ones and leave the last entry empty.
constexpr std::array<std::string_view, static_cast<size_t>(NodeKind::FuncDecl) + 1> kKindNames = {
    "BadExpr", "Ident", "BasicLit", "CompositeLit", "ParenExpr", "SelectorExpr", "IndexExpr", "IndexListExpr",
    "SliceExpr", "TypeAssertExpr", "CallExpr", "StarExpr", "UnaryExpr", "BinaryExpr", "KeyValueExpr", "FuncLit",
    "Ellipsis", "ArrayType", "StructType", "FuncType", "InterfaceType", "MapType", "ChanType", "Field", "DeclStmt",
    "EmptyStmt", "LabeledStmt", "ExprStmt", "SendStmt", "IncDecStmt", "AssignStmt", "GoStmt", "DeferStmt",
    "ReturnStmt", "BranchStmt", "BlockStmt", "IfStmt", "CaseClause", "SwitchStmt", "TypeSwitchStmt", "CommClause",
    "SelectStmt", "ForStmt", "RangeStmt", "GenDecl", "ValueSpec", "TypeSpec", "ImportSpec", "FuncDecl",
};

// Declared ahead because PrintList and PrintFields call Print, which calls them in turn.
void Print(const Node* n, std::string* out);

void PrintList(const std::vector<NodePtr>& list, std::string_view sep, std::string* out) {
  for (size_t i = 0; i < list.size(); i++) {
    if (i > 0) *out += sep;
    Print(list[i].get(), out);
  }
}

// Writes a parenthesised parameter or result list. A field that declares several names shares one
// type, so the names come first and the type once: `(a, b float, c vec2)`. A field without names
// prints its type alone.
void PrintFields(const std::vector<NodePtr>& fields, std::string* out) {
  *out += "(";
  for (size_t i = 0; i < fields.size(); i++) {
    if (i > 0) *out += ", ";
    if (!fields[i]->list.empty()) {
      PrintList(fields[i]->list, ", ", out);
      *out += " ";
    }
    Print(fields[i]->x.get(), out);
  }
  *out += ")";
}

// A compact source-like form; statement bodies are abbreviated.
void Print(const Node* n, std::string* out) {
  // Optional children are null and print nothing, which lets the cases below pass them on
  // unchecked: an ArrayType without a length comes out as `[]T`, a CompositeLit without a type as
  // `{...}` with its elements.
  if (n == nullptr) return;
  switch (n->kind) {
    case NodeKind::Ident: case NodeKind::BasicLit: *out += n->text; break;
    case NodeKind::CompositeLit:
      Print(n->x.get(), out);
      *out += "{";
      PrintList(n->list, ", ", out);
      *out += "}";
      break;
    case NodeKind::ParenExpr: *out += "("; Print(n->x.get(), out); *out += ")"; break;
    case NodeKind::SelectorExpr: Print(n->x.get(), out); *out += "."; Print(n->y.get(), out); break;
    case NodeKind::IndexExpr: Print(n->x.get(), out); *out += "["; Print(n->y.get(), out); *out += "]"; break;
    case NodeKind::IndexListExpr: Print(n->x.get(), out); *out += "["; PrintList(n->list, ", ", out); *out += "]"; break;
    case NodeKind::SliceExpr:
      Print(n->x.get(), out);
      *out += "[";
      for (size_t i = 0; i < n->list.size(); i++) {
        // A null third entry means a two-index slice, so the loop ends before writing a second
        // colon. With low 1 and the other two null, the first pass writes `1`, the second only
        // `:`, and the result is `x[1:]`.
        if (i == 2 && !n->list[2]) break;
        if (i > 0) *out += ":";
        Print(n->list[i].get(), out);
      }
      *out += "]";
      break;
    case NodeKind::TypeAssertExpr:
      Print(n->x.get(), out);
      *out += ".(";
      // The null type stands for the form used in type switches, `x.(type)`.
      if (n->y) Print(n->y.get(), out); else *out += "type";
      *out += ")";
      break;
    case NodeKind::CallExpr:
      Print(n->x.get(), out);
      *out += "(";
      PrintList(n->list, ", ", out);
      if (n->flag) *out += "...";
      *out += ")";
      break;
    case NodeKind::StarExpr: *out += "*"; Print(n->x.get(), out); break;
    case NodeKind::UnaryExpr:
      *out += TokString(n->tok);
      // The range operator is a word, so it needs a space before its operand; symbols such as `-`
      // are written directly against it.
      if (n->tok == Tok::RANGE) *out += " ";
      Print(n->x.get(), out);
      break;
    case NodeKind::BinaryExpr:
      Print(n->x.get(), out);
      *out += " ";
      *out += TokString(n->tok);
      *out += " ";
      Print(n->y.get(), out);
      break;
    case NodeKind::KeyValueExpr: Print(n->x.get(), out); *out += ": "; Print(n->y.get(), out); break;
    case NodeKind::FuncLit: Print(n->x.get(), out); *out += " {...}"; break;
    case NodeKind::Ellipsis: *out += "..."; Print(n->x.get(), out); break;
    case NodeKind::ArrayType: *out += "["; Print(n->x.get(), out); *out += "]"; Print(n->y.get(), out); break;
    case NodeKind::StructType: *out += "struct{...}"; break;
    case NodeKind::InterfaceType: *out += "interface{...}"; break;
    case NodeKind::FuncType:
      *out += "func";
      PrintFields(n->list, out);
      if (!n->list2.empty()) {
        *out += " ";
        PrintFields(n->list2, out);
      }
      break;
    case NodeKind::MapType: *out += "map["; Print(n->x.get(), out); *out += "]"; Print(n->y.get(), out); break;
    // The token records the direction: ARROW prints as receive-only, ASSIGN as send-only, and
    // other tokens as a channel for both.
    case NodeKind::ChanType:
      *out += n->tok == Tok::ARROW ? "<-chan " : n->tok == Tok::ASSIGN ? "chan<- " : "chan ";
      Print(n->x.get(), out);
      break;
    case NodeKind::ExprStmt: Print(n->x.get(), out); break;
    case NodeKind::SendStmt: Print(n->x.get(), out); *out += " <- "; Print(n->y.get(), out); break;
    case NodeKind::IncDecStmt: Print(n->x.get(), out); *out += TokString(n->tok); break;
    case NodeKind::AssignStmt:
      PrintList(n->list, ", ", out);
      *out += " ";
      *out += TokString(n->tok);
      *out += " ";
      PrintList(n->list2, ", ", out);
      break;
    case NodeKind::GoStmt: *out += "go "; Print(n->x.get(), out); break;
    case NodeKind::DeferStmt: *out += "defer "; Print(n->x.get(), out); break;
    case NodeKind::LabeledStmt: Print(n->x.get(), out); *out += ": ..."; break;
    case NodeKind::EmptyStmt: *out += ";"; break;
    case NodeKind::SwitchStmt: *out += "switch {...}"; break;
    case NodeKind::TypeSwitchStmt: *out += "switch .(type) {...}"; break;
    case NodeKind::SelectStmt: *out += "select {...}"; break;
    case NodeKind::RangeStmt: *out += "for range {...}"; break;
    // Kinds without a case, such as BlockStmt, IfStmt, ForStmt, ReturnStmt and the declarations,
    // shrink to dots, so a message about them stays on one line.
    default: *out += "..."; break;
  }
}

}  // namespace

std::string Pos::String() const {
  if (line <= 0) return "-";
  if (col <= 0) return base::Sprintf("%d", line);
  return base::Sprintf("%d:%d", line, col);
}

std::string Dump(const Node& node) {
  std::string text(kKindNames[static_cast<size_t>(node.kind)]);
  text += "(";
  // The literal's token goes in front of its text, so the number 1 reads `BasicLit(INT 1)`.
  if (node.kind == NodeKind::BasicLit) {
    text += TokString(node.tok);
    text += " ";
  }
  // Only the outermost node gets a kind name, because Print recurses into itself and not into
  // Dump: a call reads `CallExpr(f(x))`.
  Print(&node, &text);
  return text + ")";
}

std::string NodeText(const Node& node) {
  if (node.kind == NodeKind::Ident) return node.text;
  return Dump(node);
}

}  // namespace veskel::shader
