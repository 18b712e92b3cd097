// The built-in HLSL, every variant, through glslang's HLSL front end for
// both stages: it stays valid HLSL for the real compiler, not only for the
// partial one of the Windows test runs.
#include <gtest/gtest.h>

#include <string>

#include "veskel/internal/graphicsdriver/directx/directx.h"
#include "veskel/internal/shaderir/hlsl/testing.h"

namespace veskel::graphicsdriver::directx {
namespace {

using shaderir::testing::RunTool;

TEST(BuiltinShaderTest, EveryVariantIsValidHLSL) {
  const std::string dir = ::testing::TempDir();
  const std::string src = dir + "/builtin.hlsl";
  shaderir::testing::WriteFile(src, std::string(BuiltinShaderSource()));
  for (bool colorM : {false, true}) {
    for (Filter filter : {FilterNearest, FilterLinear, FilterScreen}) {
      for (Address address : {AddressUnsafe, AddressClampToZero, AddressRepeat}) {
        auto names = BuiltinMacros(colorM, filter, address);
        ASSERT_TRUE(names);
        std::string defines;
        for (const char* name : *names) defines += std::string(" -D") + name + "=1";
        for (auto [stage, entry] : {std::pair{"vert", "VSMain"}, std::pair{"frag", "PSMain"}}) {
          auto r = RunTool(std::string("glslangValidator -D -S ") + stage + " -e " + entry + defines + " -V -o " +
                           dir + "/builtin.spv " + src);
          EXPECT_EQ(r.status, 0) << defines << " " << entry << ":\n" << r.output;
        }
      }
    }
  }
}

// A glslang that accepts anything would pass the test above.
TEST(BuiltinShaderTest, GlslangRefusesABrokenVariant) {
  const std::string src = ::testing::TempDir() + "/broken.hlsl";
  shaderir::testing::WriteFile(src, std::string(BuiltinShaderSource()) + "\nfloat4 broken( {\n");
  auto r = RunTool("glslangValidator -D -S frag -e PSMain -DFILTER_NEAREST=1 -DADDRESS_UNSAFE=1 -V -o " +
                   ::testing::TempDir() + "/broken.spv " + src);
  EXPECT_NE(r.status, 0) << r.output;
}

}  // namespace
}  // namespace veskel::graphicsdriver::directx
