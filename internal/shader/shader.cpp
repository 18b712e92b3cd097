/*
 * Compiles shader sources on demand, shares the results by name, and carries each effect from
 * update through drawing to its saved form. Update asks the table again on every tick until the
 * effect turns plain, which also brings up a refusal by the graphics driver after the engine
 * accepted the source. Draw works with what the last Update stored. The saved record holds the
 * data alone, so later updates supply the compiled shader and count the time anew.
 */
#include "internal/shader/shader.h"

#include <string>
#include <vector>

#include "internal/assets/assets.h"
#include "internal/assets/names.h"
#include "internal/easymsgpack/codec.h"
#include "internal/gamelog/gamelog.h"
#include "internal/world/saved_references.h"
#include "veskel/geom.h"
#include "veskel/image.h"
#include "veskel/shader.h"

namespace shader {
namespace {

// Declared ahead because Saved names CheckSource as a template argument, while CheckSource takes a
// Saved.
struct Saved;
base::Result<> CheckSource(const Saved& saved, const world::SavedReferences& refs);

// The saved form: the project's record under "data".
struct Saved {
  data::Shader Data;
  static constexpr auto MsgpackFields() {
    using easymsgpack::Field;
    return easymsgpack::Record<Saved>("Shader", Field("data", &Saved::Data).Checked<&CheckSource>())
        .StrictKeys("shader: %s.DecodeMsgpack: invalid command structure: %s")
        .ReadFailures("shader: %s.DecodeMsgpack failed: %w");
  }
};

// A resumed effect names a shader whose source the game has.
base::Result<> CheckSource(const Saved& saved, const world::SavedReferences& refs) {
  if (saved.Data.Name.empty()) return base::Fail("shader: empty name");
  if (!refs.FileExists(SourcePath(saved.Data.Name))) {
    return base::Fail("shader: the game has no source %q", SourcePath(saved.Data.Name));
  }
  return {};
}

// Ticks per second of effect time.
constexpr double TicksPerSecond = 60;

}  // namespace

std::string SourcePath(std::string_view name) { return assets::JoinPath(SourceFolder, std::string(name) + ".go"); }

base::Result<std::shared_ptr<veskel::Shader>> Shaders::Get(std::string_view name) {
  const std::string path = SourcePath(name);
  if (auto it = compiled_.find(name); it != compiled_.end()) {
    // The driver can refuse a shader after NewShader has accepted it, so a stored one is asked
    // again at each call. Erasing a refused entry makes the next call compile from the source.
    base::Result<> status = it->second->DriverStatus();
    if (status) return it->second;
    compiled_.erase(it);
    return base::Fail("shader: %s does not compile for the graphics driver: %w", path, status.error());
  }
  // The name may come from a saved game: a source the game does not have is
  // refused as one that does not compile.
  if (!store_->Exists(path)) return base::Fail("shader: %s not found", path);
  base::Result<std::shared_ptr<veskel::Shader>> compiled = veskel::NewShader(store_->GetResource(path).Chars());
  if (!compiled) return base::Fail("shader: %s does not compile: %w", path, compiled.error());
  // Stored after success alone, so a failure leaves no entry behind. The driver's status is first
  // looked at when the name is asked for again.
  compiled_.emplace(std::string(name), *compiled);
  return *compiled;
}

base::Result<> Shader::Update(Shaders& shaders) {
  if (data_.Name.empty()) return base::Fail("shader: empty name");
  // Returning before the table is asked keeps the error from being logged on every tick and leaves
  // the time standing still.
  if (plain_) return {};
  base::Result<std::shared_ptr<veskel::Shader>> compiled = shaders.Get(data_.Name);
  if (!compiled) {
    gamelog::Printf("%s; drawn without the shader", compiled.error().Message());
    plain_ = true;
    // An earlier tick may have taken a shader that the driver refused later; if it were kept, Draw
    // would go on using it.
    compiled_.reset();
    return {};
  }
  compiled_ = *std::move(compiled);
  // A tick counts once its shader is there, so after the first one Draw passes 1/60 second as
  // Time.
  ++time_;
  return {};
}

void Shader::Draw(veskel::Image& dst, const veskel::Image& src, const veskel::GeoM& geoM) const {
  if (!compiled_) return;
  const auto [w, h] = src.Size();
  veskel::DrawRectShaderOptions op;
  op.GeoM = geoM;
  op.Uniforms["Time"] = static_cast<float>(static_cast<double>(time_) / TicksPerSecond);
  op.Uniforms["ScreenSize"] = std::vector<float>{static_cast<float>(w), static_cast<float>(h)};
  op.Images[0] = &src;
  dst.DrawRectShader(w, h, *compiled_, &op);
}

base::Result<> Shader::EncodeMsgpack(easymsgpack::Writer& writer) const {
  return easymsgpack::WriteAny(writer, Saved{data_});
}

// Decoding is given no references, so it can read a name whose source the game lacks; that is
// found here.
base::Result<> Shader::CheckSaved(const world::SavedReferences& refs) const {
  return easymsgpack::CheckSaved(Saved{data_}, refs);
}

base::Result<> Shader::DecodeMsgpack(easymsgpack::Reader& reader) {
  // Read into a local first and taken over on success, so a refused form leaves the effect
  // unchanged.
  Saved read;
  if (base::Result<> result = easymsgpack::ReadStaged(reader, read, Saved{}); !result) return result;
  data_ = std::move(read.Data);
  time_ = 0;
  compiled_.reset();
  return {};
}

}  // namespace shader
