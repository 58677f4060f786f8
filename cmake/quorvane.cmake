# Helpers shared by every area's CMakeLists.

find_program(SH4_AS sh4-linux-gnu-as REQUIRED)
find_program(SH4_LD sh4-linux-gnu-ld REQUIRED)
find_program(SH4_OBJCOPY sh4-linux-gnu-objcopy REQUIRED)
find_program(ARM_AS arm-none-eabi-as REQUIRED)
find_program(ARM_LD arm-none-eabi-ld REQUIRED)
find_program(ARM_OBJCOPY arm-none-eabi-objcopy REQUIRED)

set(QV_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed.cmake)

# The pieces the hand-written SH-4 programs share (.include): every SH-4
# assembly gets their folder on its include path and depends on them.
set(QV_SH4_INCLUDE_DIR ${CMAKE_SOURCE_DIR}/tests/support/bios)
set(QV_SH4_INCLUDES)
foreach(piece arm_driver g1_dma maple_list rec_program ta_frame)
  list(APPEND QV_SH4_INCLUDES ${QV_SH4_INCLUDE_DIR}/${piece}.s)
endforeach()

# Tests that run under xvfb-run (find_program(QV_XVFB_RUN xvfb-run)) get
# tests/support/xvfb_run.py in its place: xvfb-run's options, a display Xvfb
# picks itself, so that such tests run side by side, and an Xvfb that ends
# with the test. A find_program of a variable already set keeps its value.
find_program(QV_XVFB_PROGRAM Xvfb)
if(QV_XVFB_PROGRAM)
  set(QV_XVFB_RUN ${CMAKE_SOURCE_DIR}/tests/support/xvfb_run.py)
endif()

# Sources named in a fragment that do not exist (yet) are left out with a
# warning, so one area's half-written list does not stop everyone's build.
function(qv_existing out)
  set(found)
  foreach(f ${ARGN})
    if(EXISTS ${f})
      list(APPEND found ${f})
    else()
      message(WARNING "missing source left out: ${f}")
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# qv_test(NAME LABEL label SOURCES ... [LIBS ...] [RESOURCE_LOCK lock] [COST seconds])
# One GoogleTest executable; every test case in it is a CTest test with the label.
# RESOURCE_LOCK keeps tests that hold a lot of memory from running together.
# COST, about the seconds a case takes, starts long cases first on a run
# that has no timings of its own yet (a fresh tree).
# Its sources take GoogleTest's header precompiled (tests/CMakeLists.txt).
function(qv_test name)
  cmake_parse_arguments(T "" "LABEL;RESOURCE_LOCK;COST" "SOURCES;LIBS" ${ARGN})
  qv_existing(T_SOURCES ${T_SOURCES})
  if(NOT T_SOURCES)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  set_property(GLOBAL APPEND PROPERTY QV_TEST_TARGETS ${name})
  set_property(GLOBAL APPEND PROPERTY QV_GTEST_TARGETS ${name})
  set(props LABELS "${T_LABEL}")
  if(T_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
  if(T_COST)
    list(APPEND props COST "${T_COST}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${props})
endfunction()

# qv_bench(NAME SOURCES ... [LIBS ...]) -> build/bench/NAME
function(qv_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  qv_existing(B_SOURCES ${B_SOURCES})
  if(NOT B_SOURCES)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# qv_fuzz(NAME SOURCES ... [LIBS ...]) -> build-fuzz/fuzzers/NAME, only with QV_FUZZ.
# The target defines LLVMFuzzerTestOneInput; tools/test runs each for a bounded time.
function(qv_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT QV_FUZZ)
    return()
  endif()
  qv_existing(F_SOURCES ${F_SOURCES})
  if(NOT F_SOURCES)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS} Threads::Threads)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_compile_definitions(${name} PRIVATE QV_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  set_property(GLOBAL APPEND PROPERTY QV_FUZZ_TARGETS ${name})
endfunction()

# Assemble a program for a guest processor and embed its flat image as a byte
# array in a generated .cpp. Declared in tests/support/programs.h:
#   extern const qv::Program qv_prog_<NAME>;
# qv_guest_program(TARGET target ARCH sh4|arm NAME name SOURCE file.s
#                  [LINK_ADDR 0x0C000000])
# The generated source is added to TARGET.
function(qv_guest_program)
  cmake_parse_arguments(P "" "TARGET;ARCH;NAME;SOURCE;LINK_ADDR" "" ${ARGN})
  if(NOT P_LINK_ADDR)
    set(P_LINK_ADDR 0)
  endif()
  if(P_ARCH STREQUAL "sh4")
    set(as ${SH4_AS})
    set(ld ${SH4_LD})
    set(oc ${SH4_OBJCOPY})
    set(asflags --little -I ${QV_SH4_INCLUDE_DIR})
    set(ldflags -EL)
    set(includes ${QV_SH4_INCLUDES})
  elseif(P_ARCH STREQUAL "arm")
    set(as ${ARM_AS})
    set(ld ${ARM_LD})
    set(oc ${ARM_OBJCOPY})
    set(asflags -mcpu=arm7di -EL)
    set(ldflags -EL)
    set(includes)
  else()
    message(FATAL_ERROR "qv_guest_program: unknown ARCH ${P_ARCH}")
  endif()
  get_filename_component(src ${P_SOURCE} ABSOLUTE)
  if(NOT TARGET ${P_TARGET} OR NOT EXISTS ${src})
    message(WARNING "guest program ${P_NAME} left out")
    return()
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/guest)
  set(obj ${dir}/${P_NAME}.o)
  set(elf ${dir}/${P_NAME}.elf)
  set(bin ${dir}/${P_NAME}.bin)
  set(cpp ${dir}/${P_NAME}.cpp)
  add_custom_command(OUTPUT ${cpp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${as} ${asflags} -o ${obj} ${src}
    COMMAND ${ld} ${ldflags} -Ttext=${P_LINK_ADDR} -e 0 -o ${elf} ${obj}
    COMMAND ${oc} -O binary ${elf} ${bin}
    COMMAND ${CMAKE_COMMAND} -DIN=${bin} -DOUT=${cpp} -DNAME=${P_NAME}
            -DLINK_ADDR=${P_LINK_ADDR} -P ${QV_EMBED_SCRIPT}
    DEPENDS ${src} ${includes} ${QV_EMBED_SCRIPT}
    COMMENT "assembling ${P_ARCH} program ${P_NAME}"
    VERBATIM)
  target_sources(${P_TARGET} PRIVATE ${cpp})
endfunction()

# An area's static library from the .cpp files that exist; an area that has
# none yet still gives a library so that others can link it.
function(qv_area_library name)
  cmake_parse_arguments(L "" "" "SOURCES" ${ARGN})
  if(NOT L_SOURCES)
    set(L_SOURCES ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${L_SOURCES})
endfunction()

# Links Debian's asmjit (the code generator of the recompiler and of the
# sound chip's effect DSP) into an area library.
function(qv_link_asmjit target)
  find_package(asmjit CONFIG QUIET)
  if(TARGET asmjit::asmjit)
    target_link_libraries(${target} PUBLIC asmjit::asmjit)
  else()
    find_path(QV_ASMJIT_INCLUDE asmjit/x86.h REQUIRED)
    find_library(QV_ASMJIT_LIBRARY asmjit REQUIRED)
    target_include_directories(${target} PRIVATE ${QV_ASMJIT_INCLUDE})
    target_link_libraries(${target} PUBLIC ${QV_ASMJIT_LIBRARY})
  endif()
  target_compile_definitions(${target} PRIVATE ASMJIT_STATIC)
  target_link_libraries(${target} PUBLIC ${CMAKE_DL_LIBS} rt Threads::Threads)
endfunction()

# Compile a GLSL 4.50 shader to SPIR-V and embed it in TARGET as
#   extern const naomi2::gpu::ShaderCode qv_shader_<NAME>;   (plat/gpu/shader_code.h)
# qv_spirv_shader(TARGET target NAME name SOURCE file.vert|file.frag)
function(qv_spirv_shader)
  cmake_parse_arguments(S "" "TARGET;NAME;SOURCE" "" ${ARGN})
  find_program(QV_GLSLC glslc)
  find_program(QV_GLSLANG glslangValidator)
  get_filename_component(src ${S_SOURCE} ABSOLUTE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/shaders)
  set(spv ${dir}/${S_NAME}.spv)
  set(cpp ${dir}/${S_NAME}.cpp)
  if(QV_GLSLC)
    set(compile ${QV_GLSLC} --target-env=vulkan1.3 -O -o ${spv} ${src})
  elseif(QV_GLSLANG)
    set(compile ${QV_GLSLANG} -V --target-env vulkan1.3 -o ${spv} ${src})
  else()
    message(FATAL_ERROR "qv_spirv_shader: neither glslc nor glslangValidator is installed")
  endif()
  add_custom_command(OUTPUT ${cpp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${compile}
    COMMAND ${CMAKE_COMMAND} -DIN=${spv} -DOUT=${cpp} -DNAME=${S_NAME} -P ${CMAKE_SOURCE_DIR}/cmake/embed_spirv.cmake
    DEPENDS ${src} ${CMAKE_SOURCE_DIR}/cmake/embed_spirv.cmake
    COMMENT "compiling shader ${S_NAME}"
    VERBATIM)
  target_sources(${S_TARGET} PRIVATE ${cpp})
endfunction()
