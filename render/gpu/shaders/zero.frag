#version 450
// Colour 0: the shadow pass darkens through the blend constants alone.
layout(location = 0) out vec4 colour;

void main() {
  colour = vec4(0.0);
}
