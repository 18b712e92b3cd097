// The widget base: the hit test and its mirroring, colours, labels, the
// nine-patch placements, the fading backdrop and the waiting indicator.
#include "internal/ui2/node.h"

#include <gtest/gtest.h>

#include "internal/ui2/testing/recording_canvas.h"
#include "internal/ui2/testing/stand_ins.h"
#include "veskel/glframe/glframe.h"

namespace ui2 {
namespace {

const auto* const glEnvironment = veskel::glframe::AddEnvironment();

class NodeTest : public WidgetTest {};

TEST_F(NodeTest, IncludesInputIsHalfOpenAndMirrorsInRightToLeft) {
  const veskel::Rectangle region{10, 10, 20, 20};
  PressAt(10, 10);
  EXPECT_TRUE(IncludesInput(input, 0, 0, region, 960));
  HoldAt(20, 15);
  EXPECT_FALSE(IncludesInput(input, 0, 0, region, 960));
  HoldAt(945, 15);
  EXPECT_FALSE(IncludesInput(input, 0, 0, region, 960));
  SetLanguage("ar");
  EXPECT_TRUE(IncludesInput(input, 0, 0, region, 960)) << "945 mirrors to 15";
}

}  // namespace
}  // namespace ui2
