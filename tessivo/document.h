// Tessivo animation documents: the records of one keyframe animation as the
// game-making tool stores it (layers of timelines of key lists, plus timed
// events), and the reader that turns the JSON text into them.
//
// Reading rules: absent or null keys keep their defaults; unknown keys are
// ignored; keys match without regard to letter case and the last occurrence
// wins; integer fields refuse fractions and exponents; a value of the wrong
// JSON kind is an error that names its place in the document.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"

namespace tessivo {

// One key of a value list ("alpha", "colorR" ... "rotation"). The position
// and facing fields are read only for the lists that carry them.
struct Keyframe {
  int64_t FrameNo = 0;
  double Value = 0;
  std::string Tween;
  bool Wait = false;
  std::string PositionType;            // "positionX", "positionY" only
  std::vector<double> PositionAnchor;  // "positionX", "positionY" only
  std::string FacingOption;            // "rotation" only
};

struct SourceKeyframe {
  int64_t FrameNo = 0;
  bool Wait = false;
  std::string SourceType;  // "Image", "Animation" or anything else
  std::string Id;
  int64_t SrcX = 0, SrcY = 0;
  int64_t Speed = 0;
  int64_t Center[2] = {0, 0};  // missing entries of a short list read as 0
  std::string BlendType;       // as written; the tree reads "" as "alpha"
  bool Emitter = false;
  int64_t MinEmitSpeed = 0, MaxEmitSpeed = 0;
  int64_t MinEmitAngle = 0, MaxEmitAngle = 0;
};

struct Timeline {
  std::string Name;
  bool Hidden = false;
  bool Locked = false;
  std::vector<Keyframe> Alpha, ColorR, ColorG, ColorB, ScaleX, ScaleY, PositionX, PositionY, Rotation;
  std::vector<SourceKeyframe> Source;
};

struct Layer {
  std::vector<Timeline> Timelines;
  int64_t Priority = 0;
};

struct ShakeArgs {
  int64_t Power = 0, Speed = 0, Duration = 0;
};
struct SoundArgs {
  std::string Name;
  int64_t Volume = 0;
};
struct KeyValueArgs {
  std::string Key;
  int64_t Value = 0;
};

struct AnimationEvent {
  int64_t FrameNo = 0;
  std::string Name;
  // Empty for every name but "shake", "sound" and "keyvalue".
  std::variant<std::monostate, ShakeArgs, SoundArgs, KeyValueArgs> Args;
};

struct Intervals;

struct AnimationData {
  std::vector<Layer> Layers;
  std::vector<AnimationEvent> Events;
  std::string Type;
  std::map<std::string, std::vector<std::string>> Dependencies;
  // The keys in playing order with their durations, filled by ReadAnimation.
  // Whoever changes a document after reading it resets this.
  std::shared_ptr<const Intervals> intervals;
};

// Reads one document. Null elements of lists are left out.
base::Result<AnimationData> ReadAnimation(std::string_view json);

}  // namespace tessivo
