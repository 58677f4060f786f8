#version 450
// Writes only depth, as the polygons do: z / (1 + z), nearer is larger.
layout(location = 0) noperspective in float z;
layout(location = 0) out vec4 colour;

void main() {
  colour = vec4(0.0);
  gl_FragDepth = z / (1.0 + z);
}
