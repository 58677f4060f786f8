#version 450
// Polygon vertices: picture pixels to clip space with w = 1 / z, and the
// geometry chip's vertex lighting when the scene leaves it to the GPU.
layout(location = 0) in vec3 in_pos;
layout(location = 1) in vec2 in_uv;
layout(location = 2) in vec4 in_col;
layout(location = 3) in vec4 in_spc;
layout(location = 4) in vec3 in_lpos;
layout(location = 5) in vec3 in_lnrm;
layout(location = 6) in uint in_lmodel;
layout(location = 7) in float in_gloss;

layout(set = 0, binding = 0, std430) readonly buffer LightSets {
  vec4 e[];
} sets;
// sets: the number of light sets in LightSets (guards a stray set number).
layout(set = 1, binding = 0) uniform VUni {
  float sx, sy, sets, soft;
} u;

layout(location = 0) out vec2 uv;
layout(location = 1) out vec4 col;
layout(location = 2) out vec4 spc;
layout(location = 3) flat out vec4 flat_col;
layout(location = 4) flat out vec4 flat_spc;
layout(location = 5) noperspective out float z;
layout(location = 6) noperspective out vec2 uvz;

vec3 unit(vec3 v) {
  float l = length(v);
  return l > 0.0 ? v / l : v;
}

float soft01(float f) {
  return f <= 0.8 ? max(0.0, f) : 0.8 + 0.2 * (1.0 - exp(-(f - 0.8) / 0.2));
}

void light(inout vec4 c, inout vec4 s, uint set) {
  bool soft = u.soft != 0.0;
  float shine = soft ? 0.5 : 1.0;
  uint b = 84u * set;
  vec4 h = sets.e[b];
  vec4 amb = sets.e[b + 1u];
  vec4 oamb = sets.e[b + 2u];
  vec3 n = in_lnrm, p = in_lpos;
  vec3 pn = unit(p);
  vec3 refl = pn - 2.0 * dot(pn, n) * n;
  vec3 diffuse = vec3(0.0), specular = vec3(0.0);
  float asum = 0.0, oasum = 0.0;
  int count = clamp(int(h.x), 0, 16);
  for (int i = 0; i < count; i++) {
    uint at = b + 4u + 5u * uint(i);
    vec4 K = sets.e[at], D = sets.e[at + 1u], P = sets.e[at + 2u], S = sets.e[at + 3u], T = sets.e[at + 4u];
    int route = int(K.w), bits = int(S.w);
    vec3 lc = K.rgb;
    vec3 L;
    if ((bits & 1) != 0) {
      L = D.xyz;
    } else {
      vec3 to = P.xyz - p;
      float d = length(to);
      L = d > 0.0 ? to / d : to;
      if (T.x != 1.0 || T.y != 0.0) lc *= clamp(T.y * ((bits & 8) != 0 ? d : 1.0 / d) + T.x, 0.0, 1.0);
      if (T.z != 1.0 || T.w != 0.0) lc *= clamp((1.0 - max(0.0, dot(L, S.xyz))) * T.w + T.z, 0.0, 1.0);
    }
    float k = (route & 8) != 0 ? -2.0 : 2.0;
    if ((bits & 2) != 0) {
      float f = k;
      int mode = int(D.w);
      if (mode == 0) f *= max(dot(n, L), 0.0);
      else if (mode == 1) f *= abs(dot(n, L));
      if ((route & 4) != 0) asum += lc.r * f;
      else if ((route & 2) == 0) diffuse += lc * f * c.rgb;
      else specular += lc * f * c.rgb;
    }
    if ((bits & 4) != 0) {
      float f = k;
      int mode = int(P.w);
      float q = mode == 0 ? max(dot(L, refl), 0.0) : mode == 1 ? abs(dot(L, refl)) : -1.0;
      if (q >= 0.0) f *= in_gloss == 0.0 ? 1.0 : q == 0.0 ? 0.0 : clamp(pow(q, in_gloss), 0.0, 1.0);
      if ((route & 4) != 0) oasum += lc.r * f;
      else if ((route & 1) == 0) diffuse += lc * f * s.rgb;
      else specular += lc * f * shine * s.rgb;
    }
  }
  diffuse += h.z != 0.0 ? amb.rgb * c.rgb : amb.rgb;
  specular += h.w != 0.0 ? oamb.rgb * s.rgb : oamb.rgb;
  vec4 base = vec4(diffuse, c.a + asum);
  vec4 off = vec4(specular, s.a + oasum);
  if (h.y != 0.0) {
    off.rgb += max(base.rgb - 1.0, 0.0) * shine;
    off.a += max(base.a - 1.0, 0.0);
  }
  if (soft) base.rgb = vec3(soft01(base.r), soft01(base.g), soft01(base.b));
  else base.rgb = clamp(base.rgb, 0.0, 1.0);
  base.a = clamp(base.a, 0.0, 1.0);
  c = base;
  s = clamp(off, 0.0, 1.0);
}

void main() {
  float w = 1.0 / in_pos.z;
  gl_Position = vec4((in_pos.x * u.sx - 1.0) * w, (1.0 - in_pos.y * u.sy) * w, 0.5 * w, w);
  vec4 c = in_col, s = in_spc;
  if (in_lmodel != 0xFFFFFFFFu) {
    uint set = in_lmodel & 0x7FFFFFFFu;
    if (float(set) < u.sets) light(c, s, set);
    if ((in_lmodel & 0x80000000u) == 0u) c += s;
  }
  uv = in_uv;
  col = c;
  spc = s;
  flat_col = c;
  flat_spc = s;
  z = in_pos.z;
  uvz = in_uv * in_pos.z;
}
