# Shared build helpers.

set(TV_WARNINGS -Wall -Wextra)

# tv_library(NAME src...) — one static library per subsystem folder.
function(tv_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TV_WARNINGS})
endfunction()

# tv_test(NAME SOURCES src... LIBS lib... [SERIAL]) — a GoogleTest program under CTest.
# SERIAL tests share one lock: they start the real saver or own the display.
function(tv_test name)
  cmake_parse_arguments(T "SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_compile_options(${name} PRIVATE ${TV_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    TV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TV_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set(env "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${name}"
          "SDL_AUDIODRIVER=dummy" "TMPDIR=${CMAKE_BINARY_DIR}/test-tmp")
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
  if(T_SERIAL)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK saver)
  endif()
endfunction()
