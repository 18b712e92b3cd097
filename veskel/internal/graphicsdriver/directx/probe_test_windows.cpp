// The probe's settings and the error texts of the platform calls, on the
// machine's real Direct3D 12 (under Wine: vkd3d, which has neither a WARP
// adapter nor a debug layer, so both settings make the probe fail there).
#include <gtest/gtest.h>

#include <string>

#include "veskel/internal/graphicsdriver/directx/testing_windows.h"

namespace veskel::graphicsdriver::directx {
namespace {

// "prefix" followed by an unsigned decimal HRESULT and ")".
::testing::AssertionResult IsHResultError(const std::string& message, const std::string& prefix) {
  if (!message.starts_with(prefix) || !message.ends_with(")")) {
    return ::testing::AssertionFailure() << message;
  }
  const std::string number = message.substr(prefix.size(), message.size() - prefix.size() - 1);
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
    return ::testing::AssertionFailure() << "not an unsigned number: " << message;
  }
  return ::testing::AssertionSuccess();
}

TEST(HResultTest, PrintsTheCodeUnsigned) {
  EXPECT_EQ(HResultError("IDXGIFactory4::EnumAdapters1", DXGI_ERROR_NOT_FOUND).Message(),
            "directx: IDXGIFactory4::EnumAdapters1 failed: HRESULT(2289696770)");
  EXPECT_EQ(HResultError("D3D12CreateDevice", E_FAIL).Message(), "directx: D3D12CreateDevice failed: HRESULT(2147500037)");
  EXPECT_TRUE(Check("ID3D12Fence::SetEventOnCompletion", S_OK));
  // Only 0 is success for a tested call.
  auto r = Check("ID3D12CommandQueue::Signal", S_FALSE);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "directx: ID3D12CommandQueue::Signal failed: HRESULT(1)");
}

// The test program's shared driver is the default settings' probe: a
// device of its own costs seconds under vkd3d.
TEST(ProbeTest, TheDefaultSettingsFindAHardwareAdapter) {
  Graphics& g = TestGraphics();
  EXPECT_EQ(g.FramebufferYDirection(), YDirection::Downward);
  EXPECT_FALSE(g.NeedsWindowContext());
  EXPECT_TRUE(g.NeedsClearingScreen());
  EXPECT_EQ(g.MaxImageSize(), 16384);
}

TEST(ProbeTest, AMissingD3D12IsAnError) {
  auto g = Graphics::Probe({}, "d3d12_not_installed.dll");
  ASSERT_FALSE(g);
  EXPECT_TRUE(g.error().Message().starts_with("directx: cannot load d3d12_not_installed.dll: ")) << g.error().Message();
}

TEST(ProbeTest, WarpAndDebugFailWhereTheSystemLacksThem) {
  // Each either works or fails with the call's own text; under Wine both fail.
  auto warp = Graphics::Probe({.Warp = true});
  if (!warp) {
    EXPECT_TRUE(IsHResultError(warp.error().Message(), "directx: IDXGIFactory4::EnumWarpAdapter failed: HRESULT("));
  }
  auto debug = Graphics::Probe({.Debug = true});
  if (!debug) {
    EXPECT_TRUE(IsHResultError(debug.error().Message(), "directx: D3D12GetDebugInterface failed: HRESULT("));
  }
}

TEST(CompileTest, TheCompilersLinesComeAsOneLine) {
  const struct {
    std::string_view text;
    std::string line;
  } cases[] = {
      {std::string_view("shader:1:2: E5005: a.\n\0", 23), "shader:1:2: E5005: a."},
      {"shader:1:2: error X3004: a\r\nshader:2:1: warning X3206: b\r\n", "shader:1:2: error X3004: a; shader:2:1: warning X3206: b"},
      {"one\n\ntwo", "one; two"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageLine(c.text), c.line) << c.text;
}

TEST(CompileTest, TheCompilersMessageIsInTheError) {
  auto blob = Compile("float4 PSMain() : SV_TARGET { return undeclared; }", {}, "PSMain", "ps_5_0");
  ASSERT_FALSE(blob);
  const std::string& message = blob.error().Message();
  EXPECT_TRUE(message.starts_with("directx: D3DCompile failed: shader:")) << message;
  EXPECT_TRUE(IsHResultError(message.substr(message.rfind(": HRESULT(") + 2), "HRESULT(")) << message;
  EXPECT_NE(message.find("undeclared"), std::string::npos) << message;

  EXPECT_EQ(message.find_first_of(std::string("\r\n\0", 3)), std::string::npos) << message;

  auto ok = Compile("float4 PSMain() : SV_TARGET { return COLOUR; }", {{"COLOUR", "float4(1, 0, 0, 1)"}}, "PSMain",
                    "ps_5_0");
  ASSERT_TRUE(ok) << ok.error().Message();
  EXPECT_GT((*ok)->GetBufferSize(), 0u);
}

TEST(FrameTest, PresentingWithoutASwapChainIsAnError) {
  Graphics& g = TestGraphics();
  ASSERT_TRUE(g.Begin());
  auto r = g.End(true);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "directx: the swap chain is not initialized yet at End");
  // Without presenting no swap chain is needed.
  ASSERT_TRUE(g.Begin());
  EXPECT_TRUE(g.End(false));
}

TEST(FrameTest, TheScreenImageNeedsTheWindowFirst) {
  auto r = TestGraphics().NewScreenFramebufferImage(64, 48);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().Message(), "directx: the window handle is not initialized yet");
}

}  // namespace
}  // namespace veskel::graphicsdriver::directx
