/*
 * Prints a shader program as one HLSL text and works out where each uniform lies in its constant
 * buffer. Compile gathers lines in the order HLSL needs them: prelude, structs, uniforms,
 * textures, functions, then the two entries. One Printer serves the whole run, since it collects
 * the struct types it meets while printing. Their declarations are therefore put in last, in place
 * of a placeholder near the top. The offsets are computed apart from the text, so both must keep
 * to the same uniform order.
 */
#include "veskel/internal/shaderir/hlsl/hlsl.h"

#include "base/fatal.h"
#include "base/format.h"
#include "veskel/internal/shaderir/hlsl/printer.h"

namespace veskel::shaderir::hlsl {
namespace {

constexpr int kBoundaryInBytes = 16;

// Rounds up to a multiple of 16: 0 stays 0, 16 stays 16 and 20 becomes 32.
int Align(int x) { return x == 0 ? 0 : (x + kBoundaryInBytes - 1) / kBoundaryInBytes * kBoundaryInBytes; }

// mod is spelled out because HLSL's fmod truncates: mod(-1, 4) is 3 here, where fmod gives -1. The
// FromScalar functions put x on the diagonal only, while a cast from a scalar would fill every
// element.
const char* const kPrelude = R"(struct Varyings {
	float4 Position : SV_POSITION;
	float2 M0 : TEXCOORD0;
	float4 M1 : COLOR;
};

float mod(float x, float y) {
	return x - y * floor(x/y);
}

float2 mod(float2 x, float2 y) {
	return x - y * floor(x/y);
}

float3 mod(float3 x, float3 y) {
	return x - y * floor(x/y);
}

float4 mod(float4 x, float4 y) {
	return x - y * floor(x/y);
}

float2x2 float2x2FromScalar(float x) {
	return float2x2(x, 0, 0, x);
}

float3x3 float3x3FromScalar(float x) {
	return float3x3(x, 0, 0, 0, x, 0, 0, 0, x);
}

float4x4 float4x4FromScalar(float x) {
	return float4x4(x, 0, 0, 0, 0, x, 0, 0, 0, 0, x, 0, 0, 0, 0, x);
})";

// Floats an array element takes in the packing: a matrix of N columns is
// N-1 whole registers plus N floats.
int PackedFloats(const Type& element) {
  // For Mat3 that is two registers of 4 floats plus 3, so 11.
  switch (element.Main) {
    case BasicType::Mat2: return 6;
    case BasicType::Mat3: return 11;
    case BasicType::Mat4: return 16;
    default: break;
  }
  // Bool and int elements hold no floats; the driver refuses their values,
  // so give them one float each to keep the layout increasing.
  int n = element.FloatNum();
  return n > 0 ? n : 1;
}

void AppendEntry(Printer& p, const Block* block, const std::string& head, const std::string& local,
                 const std::string& result, Lines* lines) {
  // A missing or empty body yields no entry at all, not an empty one.
  if (block == nullptr || block->Stmts.empty()) return;
  lines->push_back("");
  lines->push_back(head);
  lines->push_back(local);
  Lines body = p.BlockLines(block, block, 0);
  const std::string ret = "\treturn " + result + ";";
  // The body may already end in the same return, printed from a Return statement; a second one is
  // then left out. Only the last line is compared, so a return nested in a block does not count.
  const bool returns = !body.empty() && body.back() == ret;
  lines->insert(lines->end(), body.begin(), body.end());
  if (!returns) lines->push_back(ret);
  lines->push_back("}");
}

}  // namespace

// head is the first free byte. For a vec2, a vec2[4] and a vec2: the first sits at 0 and ends at
// 8, the array starts at 16 and ends at 16 + 3 * 16 + 8 = 72, and the last fits at 72.
std::vector<int> CalculateMemoryOffsets(const std::vector<Type>& uniforms) {
  std::vector<int> offsets;
  int head = 0;
  for (const Type& u : uniforms) {
    const int lane = head % kBoundaryInBytes;
    int offset = head;
    switch (u.Main) {
      case BasicType::Float: head = offset + 4; break;
      case BasicType::Vec2:
        // Each size is a multiple of 4, so lane is 0, 4, 8 or 12. Only at 12 would the 8 bytes
        // pass the register's end; the limits for Vec3 and Vec4 follow in the same way.
        if (lane >= 12) offset = Align(head);
        head = offset + 8;
        break;
      case BasicType::Vec3:
        if (lane >= 8) offset = Align(head);
        head = offset + 12;
        break;
      case BasicType::Vec4:
        if (lane >= 4) offset = Align(head);
        head = offset + 16;
        break;
      case BasicType::Mat2: offset = Align(head); head = offset + 24; break;
      case BasicType::Mat3: offset = Align(head); head = offset + 44; break;
      case BasicType::Mat4: offset = Align(head); head = offset + 64; break;
      case BasicType::Array: {
        offset = Align(head);
        const int size = 4 * PackedFloats(u.Sub.at(0));
        // All elements but the last take whole registers. A float[3] at 256 ends at 256 + 2 * 16 +
        // 4 = 292, leaving the rest of that register to the next uniform.
        head = offset + Align(size) * (u.Length - 1) + size;
        break;
      }
      case BasicType::Struct: base::Fatal("hlsl: offset for a struct is not implemented yet");
      default: base::Fatalf("hlsl: unexpected type: %d", static_cast<int>(u.Main));
    }
    offsets.push_back(offset);
  }
  return offsets;
}

Output Compile(const Program& program) {
  Printer p(program, "hlsl");
  Output out;
  out.Offsets = CalculateMemoryOffsets(program.Uniforms);

  Lines lines = {kPrelude, "", kStructsPlaceholder};
  if (!program.Uniforms.empty()) {
    lines.push_back("");
    // Declared in order without register annotations: the compiler's own
    // packing puts each at its offset (CalculateMemoryOffsets follows it),
    // and every HLSL compiler knows this form, while some refuse
    // "packoffset".
    lines.push_back("cbuffer Uniforms : register(b0) {");
    for (size_t i = 0; i < program.Uniforms.size(); i++) {
      lines.push_back("\t" + p.VarDecl(program.Uniforms[i], base::Sprintf("U%d", static_cast<int64_t>(i))) + ";");
    }
    lines.push_back("}");
  }
  if (program.TextureNum > 0) {
    lines.push_back("");
    for (int i = 0; i < program.TextureNum; i++) lines.push_back(base::Sprintf("Texture2D T%[1]d : register(t%[1]d);", i));
    lines.push_back("SamplerState samp : register(s0);");
  }
  if (!program.Funcs.empty()) {
    lines.push_back("");
    // Prototypes of all functions come first, so a body may call a function defined after it.
    for (const Func& f : program.Funcs) lines.push_back(p.Function(f, true)[0]);
    for (const Func& f : program.Funcs) {
      if (!lines.back().empty()) lines.push_back("");
      Lines def = p.Function(f, false);
      lines.insert(lines.end(), def.begin(), def.end());
    }
  }
  AppendEntry(p, program.VertexFunc.Block.get(),
              "Varyings VSMain(float2 A0 : POSITION, float2 A1 : TEXCOORD, float4 A2 : COLOR) {", "\tVaryings varyings;",
              "varyings", &lines);
  AppendEntry(p, program.FragmentFunc.Block.get(), "float4 PSMain(Varyings varyings) : SV_TARGET {",
              "\tfloat4 psOut = 0.0;", "psOut", &lines);
  const std::string text = Join(lines);
  // StructDeclarations must be called after all printing, when every struct type has been met.
  out.Source = Finish(text, p.StructDeclarations());
  return out;
}

}  // namespace veskel::shaderir::hlsl
