// Every corpus effect's HLSL goes through glslang's HLSL front end for both
// entry points and the SPIR-V it makes passes spirv-val. (glslang packs a
// constant buffer by rules of its own, not the HLSL compiler's: the offsets
// are checked against D3DCompile's reflection in the Windows build.)
#include <gtest/gtest.h>

#include <string>

#include "veskel/internal/shaderir/hlsl/hlsl.h"
#include "veskel/internal/shaderir/hlsl/testing.h"

namespace veskel::shaderir::hlsl {
namespace {

using shaderir::testing::RunTool;

TEST(HLSLValidateTest, CorpusCompilesForBothStages) {
  const std::string dir = ::testing::TempDir();
  for (const std::string& name : shaderir::testing::CorpusNames()) {
    const Program program = shaderir::testing::CompileCorpus(name);
    const Output out = Compile(program);
    const std::string src = dir + "/" + name + ".hlsl";
    shaderir::testing::WriteFile(src, out.Source);
    for (auto [stage, entry] : {std::pair{"vert", "VSMain"}, std::pair{"frag", "PSMain"}}) {
      const std::string spv = dir + "/" + name + "." + stage + ".spv";
      auto compiled = RunTool(std::string("glslangValidator -D -S ") + stage + " -e " + entry + " -V -o " + spv + " " + src);
      ASSERT_EQ(compiled.status, 0) << name << " " << entry << ":\n" << compiled.output << "\n" << out.Source;
      auto valid = RunTool("spirv-val " + spv);
      EXPECT_EQ(valid.status, 0) << name << " " << entry << ": " << valid.output;
    }
  }
}

// A marker in place of an unprintable construct makes the compiler refuse
// the text.
TEST(HLSLValidateTest, MarkersAreRefused) {
  Program program = shaderir::testing::CompileCorpus("tint");
  program.FragmentFunc.Block->Stmts.insert(program.FragmentFunc.Block->Stmts.begin(),
                                           Stmt{.Type = StmtType::ExprStmt, .Exprs = {Expr{.Type = ExprType::Blank}}});
  const std::string src = ::testing::TempDir() + "/marker.hlsl";
  shaderir::testing::WriteFile(src, Compile(program).Source);
  auto compiled = RunTool("glslangValidator -D -S frag -e PSMain -V -o " + ::testing::TempDir() + "/marker.spv " + src);
  EXPECT_NE(compiled.status, 0) << compiled.output;
}

}  // namespace
}  // namespace veskel::shaderir::hlsl
