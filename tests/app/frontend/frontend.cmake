# The front end: its pure rules as tables, the frame hand-off through the
# drawing thread and the CPU raster, and whole runs of build/quorvane on the
# demo set under SDL's dummy video and disk audio drivers.
qv_test(frontend_tests LABEL frontend
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/rules_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/options_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/handoff_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pacing_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_size_test.cpp
  LIBS qv_app qv_test_support)

# A run without its menus: the test program sits where no assets folder is
# found beside it.
# The pad's profile step and the game's reports applied to the profiles.
qv_test(profiles_front_tests LABEL cards
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/profiles_test.cpp
  LIBS qv_app)

qv_test(frontend_menuless_tests LABEL frontend
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/menuless_test.cpp
  LIBS qv_app)
if(TARGET frontend_menuless_tests)
  set_target_properties(frontend_menuless_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/menuless/bin)
endif()

# The demo set under build/tests/demo-set/: the demo BIOS (with the sound
# tests' ARM driver inside) in naomi2.zip, and a made-up vf4cart.zip. The
# sanitizer build makes it too, for the end-to-end runs below.
if(NOT QV_FUZZ)
  set(QV_DEMO_DIR ${CMAKE_BINARY_DIR}/tests/demo-set)
  set(QV_DEMO_WORK ${CMAKE_BINARY_DIR}/tests/demo-bios)
  add_custom_command(OUTPUT ${QV_DEMO_WORK}/demo_bios.bin
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_DEMO_WORK}
    COMMAND ${ARM_AS} -mcpu=arm7di -EL -o ${QV_DEMO_WORK}/aica_square_driver.o
            ${CMAKE_SOURCE_DIR}/tests/sound/aica_square_driver.s
    COMMAND ${ARM_LD} -EL -Ttext=0 -e 0 -o ${QV_DEMO_WORK}/aica_square_driver.elf ${QV_DEMO_WORK}/aica_square_driver.o
    COMMAND ${ARM_OBJCOPY} -O binary ${QV_DEMO_WORK}/aica_square_driver.elf ${QV_DEMO_WORK}/aica_square_driver.bin
    COMMAND ${SH4_AS} --little -I ${QV_DEMO_WORK} -I ${QV_SH4_INCLUDE_DIR} -o ${QV_DEMO_WORK}/demo_bios.o
            ${CMAKE_CURRENT_LIST_DIR}/demo_bios.s
    COMMAND ${SH4_LD} -EL -Ttext=0xA0000000 -e 0 -o ${QV_DEMO_WORK}/demo_bios.elf ${QV_DEMO_WORK}/demo_bios.o
    COMMAND ${SH4_OBJCOPY} -O binary ${QV_DEMO_WORK}/demo_bios.elf ${QV_DEMO_WORK}/demo_bios.bin
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/demo_bios.s ${CMAKE_SOURCE_DIR}/tests/sound/aica_square_driver.s
            ${QV_SH4_INCLUDES}
    COMMENT "assembling the front end's demo BIOS"
    VERBATIM)
  add_executable(make_demo_set ${CMAKE_CURRENT_LIST_DIR}/make_demo_set.cpp)
  target_link_libraries(make_demo_set PRIVATE qv_test_support)
  add_custom_command(OUTPUT ${QV_DEMO_DIR}/vf4cart.zip ${QV_DEMO_DIR}/naomi2.zip
    COMMAND make_demo_set ${QV_DEMO_DIR} ${QV_DEMO_WORK}/demo_bios.bin
    DEPENDS make_demo_set ${QV_DEMO_WORK}/demo_bios.bin
    COMMENT "writing the front end's demo set"
    VERBATIM)
  add_custom_target(qv_demo_set ALL DEPENDS ${QV_DEMO_DIR}/vf4cart.zip ${QV_DEMO_DIR}/naomi2.zip)

  # The boot-screen set under build/tests/boot-set/: a BIOS that shows its
  # own picture and plays the square wave for 300 fields, then copies a
  # small game by the ROM header's load entry and starts it.
  set(QV_BOOT_DIR ${CMAKE_BINARY_DIR}/tests/boot-set)
  set(QV_BOOT_WORK ${CMAKE_BINARY_DIR}/tests/boot-bios)
  add_custom_command(OUTPUT ${QV_BOOT_WORK}/boot_screen_bios.bin
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_BOOT_WORK}
    COMMAND ${ARM_AS} -mcpu=arm7di -EL -o ${QV_BOOT_WORK}/aica_square_driver.o
            ${CMAKE_SOURCE_DIR}/tests/sound/aica_square_driver.s
    COMMAND ${ARM_LD} -EL -Ttext=0 -e 0 -o ${QV_BOOT_WORK}/aica_square_driver.elf ${QV_BOOT_WORK}/aica_square_driver.o
    COMMAND ${ARM_OBJCOPY} -O binary ${QV_BOOT_WORK}/aica_square_driver.elf ${QV_BOOT_WORK}/aica_square_driver.bin
    COMMAND ${SH4_AS} --little -I ${QV_BOOT_WORK} -I ${QV_SH4_INCLUDE_DIR} -o ${QV_BOOT_WORK}/boot_screen_bios.o
            ${CMAKE_CURRENT_LIST_DIR}/boot_screen_bios.s
    COMMAND ${SH4_LD} -EL -Ttext=0xA0000000 -e 0 -o ${QV_BOOT_WORK}/boot_screen_bios.elf
            ${QV_BOOT_WORK}/boot_screen_bios.o
    COMMAND ${SH4_OBJCOPY} -O binary ${QV_BOOT_WORK}/boot_screen_bios.elf ${QV_BOOT_WORK}/boot_screen_bios.bin
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/boot_screen_bios.s ${CMAKE_SOURCE_DIR}/tests/sound/aica_square_driver.s
            ${QV_SH4_INCLUDES}
    COMMENT "assembling the boot-screen BIOS"
    VERBATIM)
  add_executable(make_boot_set ${CMAKE_CURRENT_LIST_DIR}/make_boot_set.cpp)
  target_link_libraries(make_boot_set PRIVATE qv_test_support)
  qv_guest_program(TARGET make_boot_set ARCH sh4 NAME boot_screen_game
    SOURCE ${CMAKE_CURRENT_LIST_DIR}/boot_screen_game.s LINK_ADDR 0x8C010000)
  add_custom_command(OUTPUT ${QV_BOOT_DIR}/vf4cart.zip ${QV_BOOT_DIR}/naomi2.zip
    COMMAND make_boot_set ${QV_BOOT_DIR} ${QV_BOOT_WORK}/boot_screen_bios.bin
    DEPENDS make_boot_set ${QV_BOOT_WORK}/boot_screen_bios.bin
    COMMENT "writing the boot-screen set"
    VERBATIM)
  add_custom_target(qv_boot_set ALL DEPENDS ${QV_BOOT_DIR}/vf4cart.zip ${QV_BOOT_DIR}/naomi2.zip)
  # The same in a real X window under Xvfb, judged by its framebuffer and
  # the disk driver's sound file; screenshots in build/tests/boot-x11.
  find_package(Python3 COMPONENTS Interpreter)
  if(NOT QV_SANITIZE AND Python3_Interpreter_FOUND)
    add_test(NAME frontend_boot_x11
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/boot_x11.py --program $<TARGET_FILE:quorvane>
              --set ${QV_BOOT_DIR} --work ${CMAKE_BINARY_DIR}/tests/boot-x11)
    set_tests_properties(frontend_boot_x11 PROPERTIES LABELS "frontend;nosan" TIMEOUT 300 COST 20
      PASS_REGULAR_EXPRESSION "boot_x11: ok")
  endif()
  qv_test(frontend_boot_tests LABEL frontend
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/boot_skip_test.cpp
    LIBS qv_app)
  if(TARGET frontend_boot_tests)
    target_compile_definitions(frontend_boot_tests PRIVATE QV_BOOT_SET="${QV_BOOT_DIR}/vf4cart.zip")
    add_dependencies(frontend_boot_tests qv_boot_set)
    if(QV_SANITIZE)
      target_compile_definitions(frontend_boot_tests PRIVATE QV_SANITIZED_RUN=1)
    endif()
  endif()

  # The profiles' files in the running front end.
  qv_test(profiles_e2e_tests LABEL cards
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/profiles_e2e_test.cpp
    LIBS qv_app)
  if(TARGET profiles_e2e_tests)
    target_compile_definitions(profiles_e2e_tests PRIVATE QV_DEMO_SET="${QV_DEMO_DIR}/vf4cart.zip")
    add_dependencies(profiles_e2e_tests qv_demo_set)
    if(QV_SANITIZE)
      target_compile_definitions(profiles_e2e_tests PRIVATE QV_SANITIZED_RUN=1)
    endif()
  endif()

  qv_test(frontend_e2e_tests LABEL frontend
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/e2e_test.cpp ${CMAKE_CURRENT_LIST_DIR}/float_mode_test.cpp
    LIBS qv_app)
  if(TARGET frontend_e2e_tests)
    target_compile_definitions(frontend_e2e_tests PRIVATE QV_DEMO_SET="${QV_DEMO_DIR}/vf4cart.zip")
    add_dependencies(frontend_e2e_tests qv_demo_set)
    if(QV_SANITIZE)
      target_compile_definitions(frontend_e2e_tests PRIVATE QV_SANITIZED_RUN=1)
    endif()
  endif()
  # The program as a user starts it, in the sanitizer build as well: there
  # all_tests builds the program for it.
  add_test(NAME frontend_end_to_end
    COMMAND ${CMAKE_COMMAND} -DQUORVANE=$<TARGET_FILE:quorvane> -DSET=${QV_DEMO_DIR}/vf4cart.zip
            -DDIR=${CMAKE_CURRENT_BINARY_DIR}/frontend-e2e -DHIDE_DRIVERS=${QV_SANITIZE}
            -P ${CMAKE_CURRENT_LIST_DIR}/end_to_end.cmake-script)
  set_tests_properties(frontend_end_to_end PROPERTIES LABELS frontend TIMEOUT 600)
  set_property(GLOBAL APPEND PROPERTY QV_TEST_TARGETS quorvane qv_demo_set)
endif()

# The rest of the front end's whole runs, in the normal build only.
if(NOT QV_FUZZ AND NOT QV_SANITIZE)
  # Start-up as a child process: the box and chooser through a stand-in
  # zenity, the log, settings.ini and the window's fallback.
  qv_test(frontend_start_tests LABEL frontend
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/start_test.cpp)
  if(TARGET frontend_start_tests)
    target_compile_definitions(frontend_start_tests PRIVATE QV_DEMO_SET="${QV_DEMO_DIR}/vf4cart.zip"
      QV_QUORVANE="$<TARGET_FILE:quorvane>")
    add_dependencies(frontend_start_tests qv_demo_set quorvane)
  endif()
  # tools/run starts the program in the folder it was typed in.
  add_test(NAME frontend_tools_run
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/tools_run_test.sh ${CMAKE_SOURCE_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/frontend-tools-run)
  set_tests_properties(frontend_tools_run PROPERTIES LABELS frontend)
  # A saved window size in a real X window (Xvfb, xdotool): lowered to the
  # screen, or refused by SDL and replaced by the default size.
  find_program(QV_XVFB Xvfb)
  find_program(QV_XDOTOOL xdotool)
  find_program(QV_PYTHON3_FRONT python3)
  if(QV_XVFB AND QV_XDOTOOL AND QV_PYTHON3_FRONT)
    add_test(NAME frontend_x11_window
      COMMAND ${QV_PYTHON3_FRONT} ${CMAKE_CURRENT_LIST_DIR}/x11_window.py $<TARGET_FILE:quorvane>
              ${QV_DEMO_DIR}/vf4cart.zip ${CMAKE_CURRENT_BINARY_DIR}/frontend-x11-window)
    set_tests_properties(frontend_x11_window PROPERTIES LABELS frontend TIMEOUT 600 COST 30)
  endif()
  # The program itself on hand-made data folders, one child per case.
  qv_test(frontend_bad_data_tests LABEL frontend
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bad_data_test.cpp)
  if(TARGET frontend_bad_data_tests)
    target_compile_definitions(frontend_bad_data_tests PRIVATE QV_DEMO_SET="${QV_DEMO_DIR}/vf4cart.zip"
      QV_QUORVANE="$<TARGET_FILE:quorvane>")
    add_dependencies(frontend_bad_data_tests qv_demo_set quorvane)
  endif()
endif()

# What the front end hands the cards each frame.
qv_test(cards_front_tests LABEL cards
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/cards_front_test.cpp
  LIBS qv_app)

# Every page a player can reach in a real X window: the test starts an Xvfb
# server of its own (its display chosen by Xvfb, its framebuffer in the
# test's folder) for each window shape, so the shapes run side by side with
# each other and with other tests. The game picture is a frame of the demo
# set, drawn by n2run at build time.
if(TARGET qv_demo_set AND TARGET n2run AND NOT QV_SANITIZE AND NOT QV_FUZZ)
  set(QV_X11_FRAMES ${CMAKE_BINARY_DIR}/tests/menus-x11-frames)
  add_custom_command(OUTPUT ${QV_X11_FRAMES}/done
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${QV_X11_FRAMES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_X11_FRAMES}
    COMMAND n2run --roms ${QV_DEMO_DIR} --game vf4cart --fields 240 --pictures ${QV_X11_FRAMES}
    COMMAND ${CMAKE_COMMAND} -E touch ${QV_X11_FRAMES}/done
    DEPENDS n2run ${QV_DEMO_DIR}/vf4cart.zip ${QV_DEMO_DIR}/naomi2.zip
    COMMENT "drawing frames of the demo set for the menus' X11 test"
    VERBATIM)
  add_custom_target(qv_x11_frames DEPENDS ${QV_X11_FRAMES}/done)
  qv_test(menus_x11_tests LABEL menus_x11 COST 20
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/menus_x11_test.cpp ${CMAKE_CURRENT_LIST_DIR}/x11_place.cpp
    LIBS qv_app qv_test_support X11)
  if(TARGET menus_x11_tests)
    target_compile_definitions(menus_x11_tests PRIVATE QV_SET_FRAMES="${QV_X11_FRAMES}")
    add_dependencies(menus_x11_tests qv_x11_frames qv_demo_set flag_sheet_png)
  endif()
endif()
