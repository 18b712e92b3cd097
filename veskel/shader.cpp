/*
 * Compiles shader sources and turns uniform values given by name into the ordered float lists that
 * draws hand down. NewShader refuses reserved names before it makes a Shader; convertUniforms
 * builds its name table from the shared program on first use. Disposing drops the lower shader,
 * and that null pointer marks the disposed state.
 */
#include "veskel/shader.h"

#include <algorithm>

#include "base/fatal.h"
#include "base/format.h"
#include "veskel/internal/atlas/atlas.h"
#include "veskel/internal/graphics/graphics.h"
#include "veskel/internal/mipmap/mipmap.h"
#include "veskel/internal/shaderir/program.h"

namespace veskel {
namespace {

bool IsEngineName(std::string_view name) { return name.starts_with("__"); }

// A game uniform named like the engine's would be listed among the
// preserved uniforms and shift their positions: refused.
base::Result<> CheckUniformNames(const shaderir::Program& program) {
  const auto preserved = graphics::PreservedUniformNames();
  for (const std::string& name : program.UniformNames) {
    if (!IsEngineName(name)) continue;
    if (std::find(preserved.begin(), preserved.end(), name) == preserved.end()) {
      return base::Fail("veskel: uniform %s: names beginning with \"__\" are reserved for the engine", name);
    }
  }
  return {};
}

// Go's name of a value's kind, for the refusal of a wrong one.
const char* KindName(const UniformValue& v) {
  // The numbers follow the order of UniformValue's alternatives; reordering those means changing
  // this switch.
  switch (v.index()) {
    case 0:
      return "<nil>";
    case 1:
      return "float32";
    case 2:
      return "[]float32";
    case 3:
      return "float64";
    case 4:
      return "int";
    default:
      return "[]float64";
  }
}

}  // namespace

Shader::~Shader() {
  if (shader_) shader_->MarkDisposed();
}

void Shader::Dispose() {
  if (!shader_) return;
  shader_->MarkDisposed();
  shader_.reset();
}

base::Result<> Shader::DriverStatus() const {
  if (!shader_) return {};
  return shader_->BufferedShader()->AtlasShader()->DriverStatus();
}

std::vector<std::vector<float>> Shader::convertUniforms(const UniformValues& values) const {
  if (!uniformMapsBuilt_) {
    for (size_t i = 0; i < program_->UniformNames.size(); ++i) {
      const std::string& name = program_->UniformNames[i];
      if (IsEngineName(name)) continue;
      // The position is the count so far, with engine names skipped: Time then ScreenSize get 0
      // and 1, with 1 and 2 floats.
      uniformNameToIndex_[name] = uniformFloatNums_.size();
      uniformFloatNums_.push_back(static_cast<size_t>(std::max(0, program_->Uniforms[i].FloatNum())));
    }
    uniformMapsBuilt_ = true;
  }
  std::vector<std::vector<float>> lists(uniformFloatNums_.size());
  std::vector<bool> given(lists.size());
  for (const auto& [name, value] : values) {
    const float* one = std::get_if<float>(&value);
    const std::vector<float>* many = std::get_if<std::vector<float>>(&value);
    // Checked before the lookup, so a wrong kind stops the program even under an undeclared name.
    if (!one && !many) base::Fatalf("veskel: unexpected uniform value type: %s, %s", name, KindName(value));
    const auto at = uniformNameToIndex_.find(name);
    if (at == uniformNameToIndex_.end()) continue;
    lists[at->second] = one ? std::vector<float>{*one} : *many;
    given[at->second] = true;
  }
  // Goes by given, not by length: a list passed empty stays empty.
  for (size_t i = 0; i < lists.size(); ++i) {
    if (!given[i]) lists[i].assign(uniformFloatNums_[i], 0.0f);
  }
  return lists;
}

base::Result<std::shared_ptr<Shader>> NewShader(std::string_view source) {
  base::Result<shaderir::Program> compiled = graphics::CompileShader(source);
  if (!compiled) return std::unexpected(compiled.error());
  if (base::Result<> names = CheckUniformNames(*compiled); !names) return std::unexpected(names.error());
  auto program = std::make_shared<const shaderir::Program>(std::move(*compiled));
  // The constructor is private, which std::make_shared could not reach, hence the plain new in
  // this friend function.
  std::shared_ptr<Shader> shader(new Shader());
  shader->shader_ = mipmap::NewShader(program);
  shader->program_ = std::move(program);
  return shader;
}

}  // namespace veskel
