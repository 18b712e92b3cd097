/*
 * Writes a laid-out animation as text by walking its node tree and then the sprite list. Both
 * parts read live node state, so the layout must be current when this runs.
 */
#include "tessivo/probe.h"

#include <numbers>

#include "base/format.h"

namespace tessivo {

namespace {

// Appends the node's own line first, so a parent stands above its subtree, two spaces deeper per
// level. Rotation is held in radians and printed in degrees: pi / 2 shows as 90.0. The world
// position is the matrix's third row, which holds the translation for row vectors.
void DescribeNode(Node& node, int indent, std::string* out) {
  Matrix m = node.TransformMatrix();
  *out += std::string(static_cast<size_t>(indent) * 2, ' ') +
          base::Sprintf("node %q pos (%.2f, %.2f) scale (%.2f, %.2f) rot %.1f alpha %.3f color (%.3f, %.3f, %.3f) "
                        "prio %g world (%.2f, %.2f)\n",
                        node.name, node.position.x, node.position.y, node.scale.x, node.scale.y,
                        node.rotation * 180 / std::numbers::pi, node.absAlpha(), node.absColor()[0],
                        node.absColor()[1], node.absColor()[2], node.absPriority(), m.m[2][0], m.m[2][1]);
  for (const auto& child : node.children()) DescribeNode(*child, indent + 1, out);
}

}  // namespace

std::string DescribeLayout(Animation& animation, const std::vector<Sprite>& sprites) {
  std::string out = base::Sprintf("time %.2f\n", animation.Time());
  for (const auto& child : animation.Root().children()) DescribeNode(*child, 1, &out);
  // Each sprite must have a node, since its blend and priority are read from there.
  for (const Sprite& s : sprites) {
    out += base::Sprintf("  sprite %q cell (%d, %d, %d, %d) of node %q blend %s prio %g\n", s.srcPath, s.srcRect.x,
                         s.srcRect.y, s.srcRect.w, s.srcRect.h, s.node->name, s.node->blendType,
                         s.node->absPriority());
  }
  return out;
}

}  // namespace tessivo
