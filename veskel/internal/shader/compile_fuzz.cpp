// libFuzzer target: any text goes through the parser and the whole compile,
// alone and with the engine's suffix appended; a compiled program's queries
// must hold for every variable it declares. Nothing may crash or hang.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "veskel/internal/shader/dump.h"
#include "veskel/internal/shader/shader.h"

namespace {

const std::string& Suffix() {
  static const std::string suffix = [] {
    std::ifstream in(SHADER_SUFFIX_PATH, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return suffix;
}

void CheckBlock(const veskel::shaderir::Program& p, const veskel::shaderir::Block* top,
                const veskel::shaderir::Block& block) {
  const int end = block.LocalVarIndexOffset + static_cast<int>(block.LocalVars.size());
  for (int i = 0; i < end; i++) p.LocalVariableType(top, &block, i);
  for (const auto& stmt : block.Stmts) {
    for (const auto& child : stmt.Blocks) CheckBlock(p, top, *child);
  }
}

void Check(const std::string& src) {
  auto program = veskel::shader::CompileSource(src, "__vertex", "Fragment", 4);
  if (!program) return;
  veskel::shader::DumpProgram(*program);
  program->ReferredFuncIndicesInVertexShader();
  program->ReferredFuncIndicesInFragmentShader();
  for (const auto& f : program->Funcs) CheckBlock(*program, f.Block.get(), *f.Block);
  if (program->VertexFunc.Block) CheckBlock(*program, program->VertexFunc.Block.get(), *program->VertexFunc.Block);
  if (program->FragmentFunc.Block) {
    CheckBlock(*program, program->FragmentFunc.Block.get(), *program->FragmentFunc.Block);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string src(reinterpret_cast<const char*>(data), size);
  Check(src);
  Check(src + Suffix());
  return 0;
}
