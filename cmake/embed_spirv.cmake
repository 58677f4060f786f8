# Turns a compiled SPIR-V shader into a C++ source holding it as a
# naomi2::gpu::ShaderCode (4-byte aligned, as Vulkan reads it in words).
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR size "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE ${OUT} "// Generated at build time from a GLSL shader; do not edit.\n"
  "#include \"plat/gpu/shader_code.h\"\n"
  "alignas(4) static const unsigned char bytes_${NAME}[] = {\n${bytes}\n};\n"
  "extern const naomi2::gpu::ShaderCode qv_shader_${NAME};\n"
  "const naomi2::gpu::ShaderCode qv_shader_${NAME} = {bytes_${NAME}, ${size}u};\n")
