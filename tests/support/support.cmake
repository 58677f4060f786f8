# Test kit shared by every area's tests: fake buses, builders of synthetic
# inputs. Sources are added by the areas that need them.
file(GLOB QV_TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)
if(NOT QV_TEST_SUPPORT_SOURCES)
  set(QV_TEST_SUPPORT_SOURCES ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
endif()
add_library(qv_test_support STATIC ${QV_TEST_SUPPORT_SOURCES})
target_link_libraries(qv_test_support PUBLIC qv_board qv_cpu GTest::gtest)
