#version 450
// Places a unit square: ndc = position * scale + offset, at the pushed depth.
layout(location = 0) in vec2 position;
layout(set = 1, binding = 0) uniform Place {
  vec2 scale;
  vec2 offset;
  float depth;
} place;

void main() {
  gl_Position = vec4(position * place.scale + place.offset, place.depth, 1.0);
}
