#version 450
// One triangle over the whole target from vertex ids 0, 1, 2.
void main() {
  int i = gl_VertexIndex;
  gl_Position = vec4(vec2((i << 1) & 2, i & 2) * 2.0 - 1.0, 0.0, 1.0);
}
