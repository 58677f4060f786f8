#version 450
// The mean of the k x k supersampled texels behind one output pixel.
layout(set = 2, binding = 0) uniform sampler2D picture;
layout(set = 3, binding = 0) uniform RUni {
  int k;
} r;
layout(location = 0) out vec4 colour;

void main() {
  ivec2 base = ivec2(gl_FragCoord.xy) * r.k;
  vec4 sum = vec4(0.0);
  for (int y = 0; y < r.k; y++)
    for (int x = 0; x < r.k; x++) sum += texelFetch(picture, base + ivec2(x, y), 0);
  colour = sum / float(r.k * r.k);
}
