#version 450
// Modifier-volume triangles: placed without perspective, depth carried on.
layout(location = 0) in vec3 position;
layout(set = 1, binding = 0) uniform VUni {
  float sx, sy, unused, soft;
} u;
layout(location = 0) noperspective out float z;

void main() {
  gl_Position = vec4(position.x * u.sx - 1.0, 1.0 - position.y * u.sy, 0.5, 1.0);
  z = position.z;
}
