/*
 * Plays one scripted animation nested in another and compares the whole description as a single
 * string, so line order, indentation and number formats are all fixed by it.
 */
#include "tessivo/probe.h"

#include <gtest/gtest.h>

#include "tessivo/scripted_host_test.h"

namespace tessivo {
namespace {

TEST(DescribeLayout, ListsNodesDepthFirstThenSprites) {
  ScriptedHost host;
  host.images["dot"] = ImageInfo{4, 4, 1, 1, kRepeatTypeLoop};
  host.documents["inner"] = OneTimeline(R"("source": [{"frameNo": 0, "type": "Image", "id": "dot", "blendType": "add"}, {"frameNo": 9, "wait": true}])", "leaf");
  host.documents["a"] = OneTimeline(R"("positionX": [{"frameNo": 0, "value": 10, "tween": "fix"}],
    "source": [{"frameNo": 0, "type": "Animation", "id": "inner"}])", "arm");
  auto a = host.Play("a", "freeze");
  a->SetTime(0.5);
  // The sprite list is an argument, so it is made before any node is described.
  std::string text = DescribeLayout(*a, a->CreateSprites(false, 0, 0));
  // The arm's x of 10 carries down to the leaf, whose 4 x 4 cell is centred on its position: 10 -
  // 2 = 8 and 0 - 2 = -2.
  EXPECT_EQ(text,
            "time 0.50\n"
            "  node \"arm\" pos (10.00, 0.00) scale (1.00, 1.00) rot 0.0 alpha 1.000 color (0.000, 0.000, 0.000) "
            "prio 0 world (10.00, 0.00)\n"
            "    node \"leaf\" pos (0.00, 0.00) scale (1.00, 1.00) rot 0.0 alpha 1.000 color (0.000, 0.000, 0.000) "
            "prio 0 world (8.00, -2.00)\n"
            "  sprite \"dot\" cell (0, 0, 4, 4) of node \"leaf\" blend add prio 0\n");
}

}  // namespace
}  // namespace tessivo
