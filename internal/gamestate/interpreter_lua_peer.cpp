#include "internal/gamestate/interpreter_lua_peer.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include <lua.hpp>

#include "internal/variables/variables.h"

namespace gamestate::bench {
namespace {

// The interpreter benchmark's loop: the loop value in variable 1, "+ 3" on
// variable 2, and the if on variable 2 whose branch adds 1 to variable 3.
constexpr std::string_view Script = R"(
local vars, passes = ...
for i = 0, passes - 1 do
  vars[1] = i
  vars[2] = vars[2] + 3
  if vars[2] == -1 then vars[3] = vars[3] + 1 end
end
)";

// The text of the Lua error on top of the stack, which it pops.
std::string PopErrorText(lua_State* lua) {
  const char* text = lua_tostring(lua, -1);
  std::string copied = text != nullptr ? text : "(an error that is no text)";
  lua_pop(lua, 1);
  return copied;
}

// A failure's text, kept in a buffer that holds no C++ object, for a Lua
// error that jumps past the frame that made the failure.
using ErrorText = std::array<char, 256>;

void KeepText(const base::Error& error, ErrorText& text) {
  std::snprintf(text.data(), text.size(), "%s", error.String().c_str());
}

// The record that the metamethods hold as their upvalue.
variables::Variables& BoundVariables(lua_State* lua) {
  return *static_cast<variables::Variables*>(lua_touserdata(lua, lua_upvalueindex(1)));
}

// vars[id]: the game's number variable.
int ReadVariable(lua_State* lua) {
  variables::Variables& vars = BoundVariables(lua);
  const lua_Integer id = luaL_checkinteger(lua, 2);
  ErrorText failed;
  {
    const base::Result<int64_t> value = vars.VariableValue(id);
    if (value) {
      lua_pushinteger(lua, *value);
      return 1;
    }
    KeepText(value.error(), failed);
  }
  return luaL_error(lua, "%s", failed.data());
}

// vars[id] = value: sets the game's number variable.
int WriteVariable(lua_State* lua) {
  variables::Variables& vars = BoundVariables(lua);
  const lua_Integer id = luaL_checkinteger(lua, 2);
  const lua_Integer value = luaL_checkinteger(lua, 3);
  ErrorText failed;
  {
    const base::Result<> written = vars.SetVariableValue(id, value);
    if (written) return 0;
    KeepText(written.error(), failed);
  }
  return luaL_error(lua, "%s", failed.data());
}

}  // namespace

void LuaPeer::Closer::operator()(lua_State* lua) const { lua_close(lua); }

base::Result<LuaPeer> LuaPeer::New(int64_t passes) {
  std::unique_ptr<lua_State, Closer> lua(luaL_newstate());
  if (lua == nullptr) return base::Fail("gamestate: lua: no memory for a state");
  luaL_openlibs(lua.get());
  if (luaL_loadbufferx(lua.get(), Script.data(), Script.size(), "loop", "t") != LUA_OK) {
    return base::Fail("gamestate: lua: the loop does not compile: %s", PopErrorText(lua.get()));
  }
  return LuaPeer(std::move(lua), passes);
}

base::Result<LuaPeer> LuaPeer::OverVariables(variables::Variables& vars, int64_t passes) {
  base::Result<LuaPeer> peer = New(passes);
  if (!peer) return peer;
  lua_State* lua = peer->lua_.get();
  lua_newuserdatauv(lua, 0, 0);
  lua_createtable(lua, 0, 2);
  lua_pushlightuserdata(lua, &vars);
  lua_pushcclosure(lua, ReadVariable, 1);
  lua_setfield(lua, -2, "__index");
  lua_pushlightuserdata(lua, &vars);
  lua_pushcclosure(lua, WriteVariable, 1);
  lua_setfield(lua, -2, "__newindex");
  lua_setmetatable(lua, -2);
  return peer;
}

base::Result<LuaPeer> LuaPeer::OverTable(int64_t count, int64_t passes) {
  base::Result<LuaPeer> peer = New(passes);
  if (!peer) return peer;
  lua_State* lua = peer->lua_.get();
  lua_createtable(lua, static_cast<int>(count), 0);
  for (int64_t id = 1; id <= count; ++id) {
    lua_pushinteger(lua, 0);
    lua_seti(lua, -2, id);
  }
  return peer;
}

base::Result<> LuaPeer::Run() {
  lua_State* lua = lua_.get();
  lua_pushvalue(lua, 1);
  lua_pushvalue(lua, 2);
  lua_pushinteger(lua, passes_);
  // The script's arguments: its variables and the count of passes.
  if (lua_pcall(lua, 2, 0, 0) != LUA_OK) return base::Fail("gamestate: lua: the loop failed: %s", PopErrorText(lua));
  return {};
}

base::Result<int64_t> LuaPeer::TableVariable(int64_t id) {
  lua_State* lua = lua_.get();
  lua_geti(lua, 2, id);
  int isInteger = 0;
  const lua_Integer value = lua_tointegerx(lua, -1, &isInteger);
  lua_pop(lua, 1);
  if (isInteger == 0) return base::Fail("gamestate: lua: variable %d is no integer", id);
  return value;
}

}  // namespace gamestate::bench
