# The sound chip's tests: registers, voices, the effect DSP against a literal
# reference, timers, interrupts and DMA, and an ARM driver playing a voice.
qv_test(aica_tests LABEL sound
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/aica_registers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aica_voice_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aica_dsp_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aica_timers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/aica_workload_test.cpp
  LIBS qv_sound)
target_sources(aica_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/aica_arm_test.cpp)
qv_guest_program(TARGET aica_tests ARCH arm NAME aica_square_driver
  SOURCE ${CMAKE_CURRENT_LIST_DIR}/aica_square_driver.s LINK_ADDR 0)

# The sound BIOS: the SH-4 program with the ARM driver included after it,
# as ${CMAKE_BINARY_DIR}/tests/bios/aica_sound.bin (for n2run --wav) and
# embedded in the board-level test.
set(QV_SOUND_BIOS_DIR ${CMAKE_BINARY_DIR}/tests/bios)
set(QV_SOUND_BIOS ${QV_SOUND_BIOS_DIR}/aica_sound.bin)
set(QV_SOUND_BIOS_CPP ${CMAKE_CURRENT_BINARY_DIR}/guest/aica_sound_bios.cpp)
add_custom_command(OUTPUT ${QV_SOUND_BIOS} ${QV_SOUND_BIOS_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_SOUND_BIOS_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/guest
  COMMAND ${ARM_AS} -mcpu=arm7di -EL -o ${QV_SOUND_BIOS_DIR}/aica_square_driver.o
          ${CMAKE_CURRENT_LIST_DIR}/aica_square_driver.s
  COMMAND ${ARM_LD} -EL -Ttext=0 -e 0 -o ${QV_SOUND_BIOS_DIR}/aica_square_driver.elf
          ${QV_SOUND_BIOS_DIR}/aica_square_driver.o
  COMMAND ${ARM_OBJCOPY} -O binary ${QV_SOUND_BIOS_DIR}/aica_square_driver.elf
          ${QV_SOUND_BIOS_DIR}/aica_square_driver.bin
  COMMAND ${SH4_AS} --little -I ${QV_SOUND_BIOS_DIR} -o ${QV_SOUND_BIOS_DIR}/aica_sound.o
          ${CMAKE_CURRENT_LIST_DIR}/aica_sound_bios.s
  COMMAND ${SH4_LD} -EL -Ttext=0xA0000000 -e 0 -o ${QV_SOUND_BIOS_DIR}/aica_sound.elf
          ${QV_SOUND_BIOS_DIR}/aica_sound.o
  COMMAND ${SH4_OBJCOPY} -O binary ${QV_SOUND_BIOS_DIR}/aica_sound.elf ${QV_SOUND_BIOS}
  COMMAND ${CMAKE_COMMAND} -DIN=${QV_SOUND_BIOS} -DOUT=${QV_SOUND_BIOS_CPP} -DNAME=aica_sound_bios
          -DLINK_ADDR=0xA0000000 -P ${QV_EMBED_SCRIPT}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/aica_sound_bios.s ${CMAKE_CURRENT_LIST_DIR}/aica_square_driver.s
          ${QV_EMBED_SCRIPT}
  COMMENT "assembling the sound test BIOS"
  VERBATIM)
add_custom_target(qv_sound_bios ALL DEPENDS ${QV_SOUND_BIOS})

qv_test(aica_board_tests LABEL sound
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/aica_board_test.cpp
  LIBS qv_board)
if(TARGET aica_board_tests)
  target_sources(aica_board_tests PRIVATE ${QV_SOUND_BIOS_CPP})
endif()

# n2run --wav on the sound BIOS: 60 fields give 60 x 3,342,993 / 4,535 pairs.
add_test(NAME aica_n2run_wav
  COMMAND ${CMAKE_COMMAND} -DN2RUN=$<TARGET_FILE:n2run> -DBIOS=${QV_SOUND_BIOS}
          -DOUT=${CMAKE_BINARY_DIR}/tests/aica_n2run.wav -DFIELDS=60 -DPAIRS_MIN=44228 -DPAIRS_MAX=44230
          -P ${CMAKE_CURRENT_LIST_DIR}/aica_wav_check.cmake-script)
set_tests_properties(aica_n2run_wav PROPERTIES LABELS "sound;nosan")
