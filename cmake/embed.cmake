# Turns a flat binary into a C++ source holding it as a qv::Program.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR size "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
if(size EQUAL 0)
  set(bytes "0")
endif()
file(WRITE ${OUT} "// Generated at build time from an assembled test program; do not edit.\n"
  "#include \"tests/support/programs.h\"\n"
  "static const unsigned char bytes_${NAME}[] = {\n${bytes}\n};\n"
  "extern const qv::Program qv_prog_${NAME};\n"
  "const qv::Program qv_prog_${NAME} = {bytes_${NAME}, ${size}u, ${LINK_ADDR}u};\n")
