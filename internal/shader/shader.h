// Custom shader effects: a picture or a map layer image drawn through a
// shader that the game carries in its assets ("shaders/<name>.go", in the
// engine's shading language). Shaders is the running game's table of
// compiled shaders, so a shader used by many pictures is compiled once;
// Shader is one owner's effect: which shader, how many ticks it has run,
// and the compiled shader once its first Update has taken it.
//
//   shader::Shaders shaders(store);                  // one for the game
//   shader::Shader effect(data::Shader{"water"});
//   if (auto err = effect.Update(shaders); !err) ... // once per tick
//   effect.Draw(*screen, *frame, geoM);              // instead of DrawImage
//
// The shader reads the uniforms "Time" (the effect's seconds at 60 ticks a
// second) and "ScreenSize" (the drawn image's width and height), if it
// declares them. A game's shader that does not compile (in the engine's
// compiler or, a frame later, in the graphics driver's) never stops the
// game: the effect logs the error, naming the shader's file, once, and
// becomes Plain, and its owner draws the image as it would without a
// shader. Frame-loop thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "internal/data/shader.h"

namespace assets {
class Store;
}  // namespace assets

namespace easymsgpack {
class Reader;
class Writer;
}  // namespace easymsgpack

namespace veskel {
class GeoM;
class Image;
class Shader;
}  // namespace veskel

namespace world {
class SavedReferences;
}  // namespace world

namespace shader {

// The folder of the shader sources in the asset archive.
inline constexpr std::string_view SourceFolder = "shaders";

// The archive path of a shader's source: "shaders/<name>.go".
std::string SourcePath(std::string_view name);

class Shaders {
 public:
  // Sources come from `store`, which must outlive the table.
  explicit Shaders(assets::Store& store) : store_(&store) {}

  // The compiled shader of the name, compiled now on its first use. A
  // missing source fails ("shader: <path> not found"), as a source that
  // does not compile fails naming its path; both are tried again at the
  // next call, and so is a compiled shader that the graphics driver has
  // refused since.
  base::Result<std::shared_ptr<veskel::Shader>> Get(std::string_view name);

 private:
  assets::Store* store_;
  std::map<std::string, std::shared_ptr<veskel::Shader>, std::less<>> compiled_;
};

class Shader {
 public:
  // An effect of the record, not yet compiled; owners make one only for a
  // record with a name.
  explicit Shader(data::Shader data = {}) : data_(std::move(data)) {}

  // One tick: takes the compiled shader from the table and counts the tick.
  // An empty name fails with "shader: empty name". A compile error is
  // logged and makes the effect plain for good (Plain).
  base::Result<> Update(Shaders& shaders);
  // Draws src through the shader onto dst, its rectangle of src's size
  // mapped by geoM, blended source over. Before the first successful Update
  // and once Plain nothing is drawn.
  void Draw(veskel::Image& dst, const veskel::Image& src, const veskel::GeoM& geoM) const;

  const data::Shader& Data() const { return data_; }
  // Ticks counted since the effect was made or read back.
  int64_t Time() const { return time_; }
  // Whether Update has taken the compiled shader, so that Draw draws.
  bool Ready() const { return compiled_ != nullptr; }
  // Whether the shader did not compile: its owner draws without it.
  bool Plain() const { return plain_; }

  // {"data": {"name": <name>}}.
  base::Result<> EncodeMsgpack(easymsgpack::Writer& writer) const;
  // A key other than "data" fails with "shader: Shader.DecodeMsgpack:
  // invalid command structure: <key>"; a failure of the reader with
  // "shader: Shader.DecodeMsgpack failed: <failure>". The effect read back
  // starts at time 0, not compiled.
  base::Result<> DecodeMsgpack(easymsgpack::Reader& reader);
  // Whether the game has the effect's source.
  base::Result<> CheckSaved(const world::SavedReferences& refs) const;

 private:
  data::Shader data_;
  int64_t time_ = 0;
  std::shared_ptr<veskel::Shader> compiled_;
  bool plain_ = false;
};

}  // namespace shader
