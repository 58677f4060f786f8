#version 450
// One texel of an integer texture, chosen by the pushed uniform, times a tint.
layout(set = 2, binding = 0) uniform usampler2D tex;
layout(set = 3, binding = 0) uniform Pick {
  vec4 tint;
  ivec4 texel;
} pick;
layout(location = 0) out vec4 colour;

void main() {
  colour = vec4(texelFetch(tex, pick.texel.xy, 0)) / 255.0 * pick.tint;
}
