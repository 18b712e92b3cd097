// Every corpus effect's HLSL goes through glslang's HLSL front end for both
// entry points, the SPIR-V it makes passes spirv-val, and the constant-buffer
// offsets glslang reports equal ours.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "veskel/internal/shaderir/hlsl/hlsl.h"
#include "veskel/internal/shaderir/hlsl/testing.h"

namespace veskel::shaderir::hlsl {
namespace {

using shaderir::testing::RunTool;

// "U8: offset 224, type 1406, ..." lines of glslang's reflection.
std::map<std::string, int> ReflectedOffsets(const std::string& output) {
  std::map<std::string, int> offsets;
  static const std::regex line(R"((U\d+)(\[0\])?: offset (\d+),)");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it) {
    offsets.emplace((*it)[1].str(), std::stoi((*it)[3].str()));
  }
  return offsets;
}

TEST(HLSLValidateTest, CorpusCompilesForBothStagesWithOurOffsets) {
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
    // Reflection lists the uniforms a stage uses; each must sit where the
    // Direct3D driver will write it.
    std::map<std::string, int> offsets;
    for (auto [stage, entry] : {std::pair{"vert", "VSMain"}, std::pair{"frag", "PSMain"}}) {
      auto reflected = RunTool(std::string("glslangValidator -D -S ") + stage + " -e " + entry + " -V -q -o " + dir +
                               "/q.spv " + src);
      ASSERT_EQ(reflected.status, 0) << reflected.output;
      offsets.merge(ReflectedOffsets(reflected.output));
    }
    EXPECT_TRUE(offsets.contains("U7")) << name;  // the projection, read by VSMain
    for (auto [uniform, offset] : offsets) {
      const size_t i = std::stoul(uniform.substr(1));
      ASSERT_LT(i, out.Offsets.size()) << name << " " << uniform;
      EXPECT_EQ(offset, out.Offsets[i]) << name << " " << uniform;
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
