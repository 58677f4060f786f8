#version 450
// The pixel pipeline of one polygon: shading, texture, offset colour,
// colour clamp, fog, the punch-through test and the depth of 1/w.
layout(location = 0) in vec2 uv;
layout(location = 1) in vec4 col;
layout(location = 2) in vec4 spc;
layout(location = 3) flat in vec4 flat_col;
layout(location = 4) flat in vec4 flat_spc;
layout(location = 5) noperspective in float z;
layout(location = 6) noperspective in vec2 uvz;

layout(set = 2, binding = 0) uniform usampler2D tex;
layout(set = 3, binding = 0) uniform Poly {
  uint flags;
  int shad_instr, fog_ctrl, src_instr, dst_instr, levels, pass;
  float lod_bias, tw, th;
  int cx0, cy0, cx1, cy1;
  uint zero;
} p;
// The fog table's 256 values four to a vector (std140 would pad a float array).
layout(set = 3, binding = 1) uniform FUni {
  vec4 tab[64];
  vec4 ram, vert, clamp_min, clamp_max;
  float density, pt_ref;
  uint clamp_on, pad;
} f;
layout(location = 0) out vec4 colour;

const uint F_TEX = 1u, F_OFFSET = 2u, F_GOURAUD = 4u, F_USE_ALPHA = 8u, F_IGNORE_TEX_A = 16u;
const uint F_BILINEAR = 32u, F_CLAMP_U = 64u, F_CLAMP_V = 128u, F_FLIP_U = 256u, F_FLIP_V = 512u;
const uint F_COLOR_CLAMP = 1024u, F_CLIP_OUT = 2048u;

float table(int i) { return f.tab[i >> 2][i & 3]; }

float fog_at(float depth) {
  float q = f.density * depth;
  if (!(q >= 1.0)) q = 1.0;
  q = min(q, 255.9999);
  int e;
  float m = frexp(q, e);
  e -= 1;
  float mm = 32.0 * m - 16.0;
  int i = int(mm);
  float fr = mm - float(i);
  int idx = clamp(i + 16 * e, 0, 127);
  return table(2 * idx) * (1.0 - fr) + table(2 * idx + 1) * fr;
}

// log2 of 2^e (1 + m) as e + m (1.34 - 0.34 m).
float quick_log2(float s) {
  uint b = floatBitsToUint(s);
  float e = float(int((b >> 23) & 0xFFu) - 127);
  float m = float(b & 0x7FFFFFu) * (1.0 / 8388608.0);
  return e + m * (1.34 - 0.34 * m);
}

// Kept inside +-2^30 first; a NaN becomes -2^30.
int floor_int(float v) {
  float c = v > -1073741824.0 ? v : -1073741824.0;
  c = c < 1073741824.0 ? c : 1073741824.0;
  return int(floor(c));
}

int wrap(int i, int n, bool clamped, bool flipped) {
  if (clamped) return clamp(i, 0, n - 1);
  if (flipped) {
    int q = i & (2 * n - 1);
    return q < n ? q : 2 * n - 1 - q;
  }
  return i & (n - 1);
}

uvec4 fetch(int x, int y, int level, ivec2 size) {
  x = wrap(x, size.x, (p.flags & F_CLAMP_U) != 0u, (p.flags & F_FLIP_U) != 0u);
  y = wrap(y, size.y, (p.flags & F_CLAMP_V) != 0u, (p.flags & F_FLIP_V) != 0u);
  return texelFetch(tex, ivec2(x, y), level);
}

vec4 sample_texel(vec2 t, int level) {
  ivec2 size = textureSize(tex, level);
  if ((p.flags & F_BILINEAR) == 0u) return vec4(fetch(floor_int(t.x * float(size.x)), floor_int(t.y * float(size.y)), level, size)) / 255.0;
  float s = t.x * float(size.x) - 0.5, r = t.y * float(size.y) - 0.5;
  int x0 = floor_int(s), y0 = floor_int(r);
  float gs = abs(s) < 1073741824.0 ? s - float(x0) : 0.0;
  float gr = abs(r) < 1073741824.0 ? r - float(y0) : 0.0;
  uint ax = uint(gs * 256.0), ay = uint(gr * 256.0);
  uvec4 c00 = fetch(x0, y0, level, size), c10 = fetch(x0 + 1, y0, level, size);
  uvec4 c01 = fetch(x0, y0 + 1, level, size), c11 = fetch(x0 + 1, y0 + 1, level, size);
  uvec4 top = (c00 * (256u - ax) + c10 * ax) >> 8;
  uvec4 bottom = (c01 * (256u - ax) + c11 * ax) >> 8;
  return vec4((top * (256u - ay) + bottom * ay) >> 8) / 255.0;
}

int mip_level() {
  if (p.levels <= 1) return 0;
  float w = 1.0 / z;
  float dzx = dFdx(z), dzy = dFdy(z);
  vec2 dx = (dFdx(uvz) - uv * dzx) * w * vec2(p.tw, p.th);
  vec2 dy = (dFdy(uvz) - uv * dzy) * w * vec2(p.tw, p.th);
  float r2 = max(dot(dx, dx), dot(dy, dy));
  if (!(r2 > 0.0)) return 0;
  float lod = 0.5 * quick_log2(r2) + p.lod_bias;
  if (!(lod > 0.5)) return 0;
  return min(p.levels - 1, int(min(lod + 0.5, 16.0)));
}

void main() {
  if ((p.flags & F_CLIP_OUT) != 0u) {
    ivec2 at = ivec2(gl_FragCoord.xy);
    if (at.x >= p.cx0 && at.x < p.cx1 && at.y >= p.cy0 && at.y < p.cy1) discard;
  }
  // Derivatives before any branch that depends on the pixel.
  int level = mip_level();
  bool gouraud = (p.flags & F_GOURAUD) != 0u;
  vec4 c = gouraud ? col : flat_col;
  vec4 off = gouraud ? spc : flat_spc;
  if ((p.flags & F_USE_ALPHA) == 0u) c.a = 1.0;
  if (p.fog_ctrl == 3) c = vec4(f.ram.rgb, fog_at(z));
  if ((p.flags & F_TEX) != 0u) {
    vec4 t = sample_texel(uv, level);
    if ((p.flags & F_IGNORE_TEX_A) != 0u) t.a = 1.0;
    if (p.shad_instr == 0) c = t;
    else if (p.shad_instr == 1) c = vec4(c.rgb * t.rgb, t.a);
    else if (p.shad_instr == 2) c = vec4(c.rgb + (t.rgb - c.rgb) * t.a, c.a);
    else c *= t;
    if ((p.flags & F_OFFSET) != 0u) c.rgb += off.rgb;
  }
  if ((p.flags & F_COLOR_CLAMP) != 0u && f.clamp_on != 0u) c = min(f.clamp_max, max(f.clamp_min, c));
  if (p.fog_ctrl == 0) c.rgb += (f.ram.rgb - c.rgb) * fog_at(z);
  else if (p.fog_ctrl == 1 && (p.flags & F_OFFSET) != 0u) c.rgb += (f.vert.rgb - c.rgb) * off.a;
  if (p.pass == 1) {
    // In whole steps of 1/255 on both sides, as the reference is kept.
    int a = int(floor(clamp(c.a, 0.0, 1.0) * 255.0 + 0.5));
    if (int(floor(f.pt_ref * 255.0 + 0.5)) > a) discard;
    c.a = 1.0;
  }
  colour = clamp(c, 0.0, 1.0);
  gl_FragDepth = z / (1.0 + z);
}
