/*
 * Produces the GLSL text of the built-in programs and scans GLSL text for reserved words; nothing
 * here calls GL. The vertex source is fixed text, with one define put in front of it for the
 * variant that takes its region per vertex. The fragment source is a single template:
 * fragmentShaderStr turns its arguments into define lines and puts them where the placeholder
 * stands, and the GLSL preprocessor then picks the matching branches. checkGLSL stands apart from
 * both and takes any source text.
 */
#include "veskel/internal/graphicsdriver/opengl/shaders.h"

#include <unordered_set>
#include <vector>

#include "base/fatal.h"

namespace veskel::graphicsdriver::opengl {
namespace {

// Destination pixel (x, y) goes to clip position (2x / w - 1, 2y / h - 1):
// y grows upwards as in GL, so image row 0 is framebuffer row 0.
constexpr std::string_view kVertexShader = R"(#if defined(GL_ES)
precision highp float;
#else
#define lowp
#define mediump
#define highp
#endif

uniform vec2 viewport_size;
attribute vec2 A0;
attribute vec2 A1;
attribute vec4 A2;
varying vec2 varying_tex;
varying vec4 varying_color_scale;
#if defined(SOURCE_REGION_PER_VERTEX)
// The draw's source region in whole texels, the same at each of its
// vertices.
attribute vec4 A3;
varying highp vec4 varying_source_region;
#endif

void main(void) {
  varying_tex = A1;
  varying_color_scale = vec4(A2.rgb, 1.0) * A2.a;
#if defined(SOURCE_REGION_PER_VERTEX)
  varying_source_region = A3;
#endif

  mat4 projection_matrix = mat4(
    vec4(2.0 / viewport_size.x, 0.0, 0.0, 0.0),
    vec4(0.0, 2.0 / viewport_size.y, 0.0, 0.0),
    vec4(0.0, 0.0, 1.0, 0.0),
    vec4(-1.0, -1.0, 0.0, 1.0)
  );
  gl_Position = projection_matrix * vec4(A0, 0.0, 1.0);
}
)";

// The textures are sampled nearest and clamped by GL; every filter and
// address mode is done here. The template's one placeholder takes the
// define lines of the program.
constexpr std::string_view kFragmentShaderTemplate = R"(#if defined(GL_ES)
precision mediump float;
#else
#define lowp
#define mediump
#define highp
#endif

{{.Definitions}}

uniform sampler2D T0;
// Left, top, right and bottom of the source region in texture coordinates:
// a uniform, or in a run of draws with their own regions each vertex's, in
// whole texels (see main).
#if defined(SOURCE_REGION_PER_VERTEX)
varying highp vec4 varying_source_region;
#else
uniform vec4 source_region;
#endif

#if defined(USE_COLOR_MATRIX)
uniform mat4 color_matrix_body;
uniform vec4 color_matrix_translation;
#endif

// The source texture's size in texels (the linear and screen filter, and
// the regions of a run).
uniform highp vec2 source_size;

#if defined(FILTER_SCREEN)
uniform highp float scale;
#endif

varying highp vec2 varying_tex;
varying highp vec4 varying_color_scale;

// The texture position for the address mode: wrapped into the source
// region for repeat, unchanged for the other modes (each filter then checks
// the region itself).
highp vec2 adjustTexelByAddress(highp vec2 p, highp vec4 region) {
#if defined(ADDRESS_REPEAT)
  highp vec2 o = region.xy;
  highp vec2 size = region.zw - region.xy;
  return o + mod(p - o, size);
#else
  return p;
#endif
}

void main(void) {
  highp vec2 pos = varying_tex;
#if defined(SOURCE_REGION_PER_VERTEX)
  // A value the same at every vertex can come out of the interpolation a
  // little off, and a region edge that moves takes in or drops a texel:
  // rounded to the whole texels it was, it is exact, and divided by the
  // texture's power-of-two size it is the region the uniform would give.
  highp vec4 source_region = floor(varying_source_region + 0.5) / source_size.xyxy;
#endif

#if defined(FILTER_NEAREST)
# if defined(ADDRESS_UNSAFE)
  vec4 color = texture2D(T0, pos);
# else
  pos = adjustTexelByAddress(pos, source_region);
  vec4 color = vec4(0.0);
  if (source_region.x <= pos.x && pos.x < source_region.z && source_region.y <= pos.y && pos.y < source_region.w) {
    color = texture2D(T0, pos);
  }
# endif
#endif

#if defined(FILTER_LINEAR)
  highp vec2 texel_size = 1.0 / source_size;
  // The shift of 1/512 texel keeps the sample positions, which lie on
  // 1/16 pixel steps, away from the texel borders.
  highp vec2 p0 = pos - texel_size / 2.0 + texel_size / 512.0;
  highp vec2 p1 = pos + texel_size / 2.0 + texel_size / 512.0;
# if !defined(ADDRESS_UNSAFE)
  p0 = adjustTexelByAddress(p0, source_region);
  p1 = adjustTexelByAddress(p1, source_region);
# endif
  vec4 c0 = texture2D(T0, p0);
  vec4 c1 = texture2D(T0, vec2(p1.x, p0.y));
  vec4 c2 = texture2D(T0, vec2(p0.x, p1.y));
  vec4 c3 = texture2D(T0, p1);
# if !defined(ADDRESS_UNSAFE)
  if (p0.x < source_region.x) {
    c0 = vec4(0.0);
    c2 = vec4(0.0);
  }
  if (p0.y < source_region.y) {
    c0 = vec4(0.0);
    c1 = vec4(0.0);
  }
  if (source_region.z <= p1.x) {
    c1 = vec4(0.0);
    c3 = vec4(0.0);
  }
  if (source_region.w <= p1.y) {
    c2 = vec4(0.0);
    c3 = vec4(0.0);
  }
# endif
  highp vec2 rate = fract(p0 * source_size);
  vec4 color = mix(mix(c0, c1, rate.x), mix(c2, c3, rate.x), rate.y);
#endif

#if defined(FILTER_SCREEN)
  // The final copy onto the window: bilinear with the blend sharpened by
  // the scale, no address handling, no colour matrix or colour scale.
  highp vec2 texel_size = 1.0 / source_size;
  highp vec2 half_scaled_texel_size = texel_size / 2.0 / scale;
  highp vec2 p0 = pos - half_scaled_texel_size + texel_size / 512.0;
  highp vec2 p1 = pos + half_scaled_texel_size + texel_size / 512.0;
  vec4 c0 = texture2D(T0, p0);
  vec4 c1 = texture2D(T0, vec2(p1.x, p0.y));
  vec4 c2 = texture2D(T0, vec2(p0.x, p1.y));
  vec4 c3 = texture2D(T0, p1);
  highp vec2 rate_center = vec2(1.0, 1.0) - half_scaled_texel_size;
  highp vec2 rate = clamp((fract(p0 * source_size) - rate_center) * scale + rate_center, 0.0, 1.0);
  gl_FragColor = mix(mix(c0, c1, rate.x), mix(c2, c3, rate.x), rate.y);
#else
# if defined(USE_COLOR_MATRIX)
  // The matrix acts on straight colour; with alpha 0 nothing is divided.
  color.rgb /= color.a + (1.0 - sign(color.a));
  color = color_matrix_body * color + color_matrix_translation;
  color.rgb *= color.a;
#  if !defined(IDENTITY_COLOR_SCALE)
  color *= varying_color_scale;
#  endif
  color.rgb = min(color.rgb, color.a);
# elif !defined(IDENTITY_COLOR_SCALE)
  color *= varying_color_scale;
# endif
  gl_FragColor = color;
#endif
}
)";

// Has to match the text in the template character for character: if find returned npos, the
// replace in fragmentShaderStr would throw.
constexpr std::string_view kPlaceholder = "{{.Definitions}}";

// Compares ASCII ranges instead of calling isalpha, so the answer depends neither on the locale
// nor on whether char is signed.
bool isIdentifierStart(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isIdentifierPart(char c) { return isIdentifierStart(c) || (c >= '0' && c <= '9'); }

// Words that some GLSL version reserves; a source using one fails to
// compile on some drivers.
const std::unordered_set<std::string_view>& reservedWords() {
  // Built at the first call and kept. The views point at string literals, which live as long as
  // the process. Lookups are exact and case-sensitive, so "FILTER_LINEAR" does not match "filter".
  static const std::unordered_set<std::string_view> words = {
      "common",   "partition", "active",    "asm",   "class",     "union",    "enum",          "typedef",
      "template", "this",      "resource",  "goto",  "inline",    "noinline", "public",        "static",
      "extern",   "external",  "interface", "long",  "short",     "half",     "fixed",         "unsigned",
      "superp",   "input",     "output",    "hvec2", "hvec3",     "hvec4",    "fvec2",         "fvec3",
      "fvec4",    "filter",    "sizeof",    "cast",  "namespace", "using",    "sampler3DRect",
  };
  return words;
}

}  // namespace

// Both texts are made once and kept in statics, so the returned reference stays valid. The define
// must come before the first line of the source, because the #if blocks further down test it.
const std::string& vertexShaderStr(bool regionPerVertex) {
  static const std::string source(kVertexShader);
  static const std::string perVertex = "#define SOURCE_REGION_PER_VERTEX\n" + source;
  return regionPerVertex ? perVertex : source;
}

// Builds a new string at each call. The defines come in a fixed order: colour matrix, identity
// scale, region per vertex, filter, address. For example (false, FilterLinear, AddressRepeat)
// gives "#define FILTER_LINEAR", a line break and "#define ADDRESS_REPEAT". Exactly one filter and
// one address define are in each text.
std::string fragmentShaderStr(bool useColorM, Filter filter, Address address, bool regionPerVertex,
                              bool identityColorScale) {
  std::vector<std::string_view> defs;
  if (useColorM) defs.push_back("#define USE_COLOR_MATRIX");
  if (identityColorScale) defs.push_back("#define IDENTITY_COLOR_SCALE");
  if (regionPerVertex) defs.push_back("#define SOURCE_REGION_PER_VERTEX");
  switch (filter) {
    case FilterNearest:
      defs.push_back("#define FILTER_NEAREST");
      break;
    case FilterLinear:
      defs.push_back("#define FILTER_LINEAR");
      break;
    case FilterScreen:
      // The screen branch writes gl_FragColor itself, so the colour matrix, colour scale and
      // address defines do not change what it draws.
      defs.push_back("#define FILTER_SCREEN");
      break;
    default:
      // Without a filter define the template would use "color" without declaring it, and the
      // mistake would show only as a GLSL compile error.
      base::Fatalf("opengl: invalid filter: %d", static_cast<int>(filter));
  }
  switch (address) {
    case AddressUnsafe:
      defs.push_back("#define ADDRESS_UNSAFE");
      break;
    case AddressClampToZero:
      // The template tests only for ADDRESS_UNSAFE and ADDRESS_REPEAT. Clamping to zero is what
      // its region checks do when neither is defined.
      defs.push_back("#define ADDRESS_CLAMP_TO_ZERO");
      break;
    case AddressRepeat:
      defs.push_back("#define ADDRESS_REPEAT");
      break;
    default:
      // An unknown address would otherwise pass unnoticed, since a text with no address define
      // behaves like clamping to zero.
      base::Fatalf("opengl: invalid address: %d", static_cast<int>(address));
  }
  std::string definitions;
  for (size_t i = 0; i < defs.size(); i++) {
    // The break goes between the defines only; the last one is ended by the line break that
    // follows the placeholder in the template.
    if (i > 0) definitions += '\n';
    definitions += defs[i];
  }

  std::string source(kFragmentShaderTemplate);
  source.replace(source.find(kPlaceholder), kPlaceholder.size(), definitions);
  return source;
}

// Walks the source line by line, cuts each line at its "//" comment and looks up every identifier
// left in the reserved set. The first hit is fatal, so later ones are not reported.
void checkGLSL(std::string_view source) {
  const std::unordered_set<std::string_view>& reserved = reservedWords();
  size_t lineStart = 0;
  // With <= a start equal to the size is still handled, as an empty line; substr allows that
  // position. The step past lineEnd then makes lineStart size + 1 and ends the loop, also for an
  // empty source.
  while (lineStart <= source.size()) {
    size_t lineEnd = source.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = source.size();
    std::string_view line = source.substr(lineStart, lineEnd - lineStart);
    if (size_t comment = line.find("//"); comment != std::string_view::npos) line = line.substr(0, comment);
    for (size_t i = 0; i < line.size();) {
      // Digits and punctuation are passed over one character at a time. In "1.0e5" the scan skips
      // "1.0" and then reads "e5" as a word, which is harmless because it is not in the set.
      if (!isIdentifierStart(line[i])) {
        i++;
        continue;
      }
      size_t end = i + 1;
      while (end < line.size() && isIdentifierPart(line[end])) end++;
      // The longest run of identifier characters is looked up as a whole, so "filtered" is not
      // taken for "filter".
      const std::string_view word = line.substr(i, end - i);
      if (reserved.contains(word)) base::Fatalf("opengl: %q is a reserved keyword", word);
      i = end;
    }
    lineStart = lineEnd + 1;
  }
}

}  // namespace veskel::graphicsdriver::opengl
