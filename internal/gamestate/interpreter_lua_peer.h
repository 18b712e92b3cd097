// Lua 5.4's side of the interpreter's benchmark (interpreter_bench.cpp),
// embedded as a game embeds it: one state with the standard libraries, the
// event's script compiled once when the peer is made and called each time
// the event runs. The script is the benchmark's loop of commands written in
// Lua, the same arithmetic over the same variables: each pass puts the loop
// value in variable 1, adds 3 to variable 2 (wrapping, as Lua's integers
// do) and tests variable 2 against -1 (never true), adding 1 to variable 3.
//
// Its variables are either the game's own record (OverVariables: a userdata
// whose reads and writes by index go through variables::Variables, the
// record the interpreter's commands change) or a Lua table the script holds
// itself (OverTable: the quickest a script keeps numbers).
//
//   base::Result<LuaPeer> peer = LuaPeer::OverVariables(vars, 1'000'000);
//   if (base::Result<> ran = peer->Run(); !ran) ...   // one call of the script
#pragma once

#include <cstdint>
#include <memory>

#include "base/error.h"

struct lua_State;

namespace variables {
class Variables;
}

namespace gamestate::bench {

class LuaPeer {
 public:
  // The script over `vars`, which must outlive the peer.
  static base::Result<LuaPeer> OverVariables(variables::Variables& vars, int64_t passes);
  // The script over a table of its own, variables 1 to `count`, all 0.
  static base::Result<LuaPeer> OverTable(int64_t count, int64_t passes);

  // One call of the script: its `passes` passes of the loop.
  base::Result<> Run();
  // Variable `id` of the peer's own table (OverTable).
  base::Result<int64_t> TableVariable(int64_t id);

 private:
  struct Closer {
    void operator()(lua_State* lua) const;
  };
  LuaPeer(std::unique_ptr<lua_State, Closer> lua, int64_t passes) : lua_(std::move(lua)), passes_(passes) {}
  static base::Result<LuaPeer> New(int64_t passes);

  // Its stack holds the compiled script at 1 and its variables at 2.
  std::unique_ptr<lua_State, Closer> lua_;
  int64_t passes_ = 0;
};

}  // namespace gamestate::bench
