# Shared build helpers.

set(TV_WARNINGS -Wall -Wextra)

# tv_folder_headers(TARGET SCOPE) — puts the headers of the current source folder, and of it
# alone, on TARGET's include path as "folder/header.h": the path is a folder of the build tree
# that holds one link to this source folder. A library's users see its folder only by linking
# it, so an include of a folder the library does not link fails to compile.
function(tv_folder_headers target scope)
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(root ${CMAKE_BINARY_DIR}/layers/${folder})
  if(NOT EXISTS ${root}/${folder})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC COPY_ON_ERROR)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# tv_library(NAME src...) — one static library per subsystem folder, its folder's headers
# public.
function(tv_library name)
  add_library(${name} STATIC ${ARGN})
  tv_folder_headers(${name} PUBLIC)
  target_compile_options(${name} PRIVATE ${TV_WARNINGS})
endfunction()

# tv_check_layers(folder...) — the folders from the lowest up: fails the configuration when a
# library of one links a library of a folder above it.
function(tv_check_layers)
  set(layers ${ARGN})
  foreach(folder ${layers})
    list(FIND layers ${folder} level)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(linked ${target} LINK_LIBRARIES)
      get_target_property(exported ${target} INTERFACE_LINK_LIBRARIES)
      foreach(dependency ${linked} ${exported})
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dependency "${dependency}")
        if(NOT TARGET ${dependency} OR NOT dependency MATCHES "^tv_")
          continue()
        endif()
        get_target_property(source ${dependency} SOURCE_DIR)
        file(RELATIVE_PATH other ${CMAKE_SOURCE_DIR} ${source})
        list(FIND layers ${other} otherLevel)
        if(otherLevel GREATER level)
          message(FATAL_ERROR "${target} (${folder}/) links ${dependency} (${other}/), a folder above it")
        endif()
      endforeach()
    endforeach()
  endforeach()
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
    TV_SOURCE_DIR="${CMAKE_SOURCE_DIR}" TV_BINARY_DIR="${CMAKE_BINARY_DIR}"
    TV_ASSETS_DIR="${TV_ASSETS}")
  add_test(NAME ${name} COMMAND ${name})
  set(env "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config/${name}"
          "SDL_AUDIODRIVER=dummy" "TMPDIR=${CMAKE_BINARY_DIR}/test-tmp")
  if(TINDERVALE_SANITIZE)
    # Also reaches every saver and tool the test starts. The GL driver's and the X
    # libraries' own allocations are not ours to free (see the suppressions file); the
    # driver is preloaded so that its leaks still carry its name after SDL unloads it.
    list(APPEND env
      "LD_PRELOAD=${TV_GL_DRIVER}"
      "ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:verify_asan_link_order=0"
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer/leaks.supp:print_suppressions=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600 FIXTURES_REQUIRED tv_test_folders)
  if(T_SERIAL)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK saver)
  endif()
endfunction()

# tv_embed_resources(TARGET type id file [type id file ...]) links files into TARGET as
# resources found by type name and integer id. The bytes go in with the assembler's
# .incbin, so nothing large is generated as source.
function(tv_embed_resources target)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.S")
  set(table "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp")
  set(asm_text "    .section .rodata\n")
  set(decl_text "")
  set(entry_text "")
  set(files "")
  set(index 0)
  set(args ${ARGN})
  list(LENGTH args count)
  while(index LESS count)
    list(GET args ${index} type)
    math(EXPR i1 "${index} + 1")
    math(EXPR i2 "${index} + 2")
    list(GET args ${i1} id)
    list(GET args ${i2} file)
    get_filename_component(file "${file}" ABSOLUTE)
    set(sym "tv_resource_${type}_${id}")
    string(APPEND asm_text "    .balign 16\n    .globl ${sym}_begin\n${sym}_begin:\n"
                           "    .incbin \"${file}\"\n    .globl ${sym}_end\n${sym}_end:\n")
    string(APPEND decl_text "extern \"C\" const unsigned char ${sym}_begin[], ${sym}_end[];\n")
    string(APPEND entry_text "    {\"${type}\", ${id}, ${sym}_begin, ${sym}_end},\n")
    list(APPEND files "${file}")
    math(EXPR index "${index} + 3")
  endwhile()
  string(APPEND asm_text "    .section .note.GNU-stack,\"\",@progbits\n")
  file(GENERATE OUTPUT "${asm}" CONTENT "${asm_text}")
  file(GENERATE OUTPUT "${table}" CONTENT
"// Generated by tv_embed_resources: the resources linked into this program.
#include \"os/os.h\"

${decl_text}
namespace {
const os::ResourceEntry kEntries[] = {
${entry_text}};
const bool kRegistered = (os::RegisterResources(kEntries, sizeof kEntries / sizeof kEntries[0]), true);
}  // namespace
")
  # The sources belong to the target's directory, which need not be this one.
  set_source_files_properties("${asm}" TARGET_DIRECTORY ${target}
    PROPERTIES OBJECT_DEPENDS "${files}" LANGUAGE ASM)
  target_sources(${target} PRIVATE "${asm}" "${table}")
endfunction()
