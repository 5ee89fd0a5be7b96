# Shared build settings: one interface target with the warning flags and
# Qt defines, and helpers that turn a folder of sources into a library, a
# test executable, or one program per file (benchmarks, fuzz targets).

add_library(kestrova_warnings INTERFACE)
target_compile_options(kestrova_warnings INTERFACE
  -Wall -Wextra -Werror -Wpedantic -Wshadow -Wnon-virtual-dtor
  -Wcast-align -Woverloaded-virtual -Wformat=2
  -Wimplicit-fallthrough)
target_compile_definitions(kestrova_warnings INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
  QT_NO_URL_CAST_FROM_STRING QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)

if(KESTROVA_SANITIZE)
  target_compile_options(kestrova_warnings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer)
  target_link_options(kestrova_warnings INTERFACE -fsanitize=address,undefined)
endif()

# kestrova_library(NAME DIR [DEPS ...])
# Every .cpp directly in DIR but main.cpp belongs to the library; headers are found by
# their path below src/ ("platform/db/Database.h").
function(kestrova_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  # a program's entry point in the folder belongs to the program, not the library
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
  file(GLOB resources CONFIGURE_DEPENDS ${dir}/*.qrc)
  if(sources)
    add_library(${name} STATIC ${sources} ${headers} ${resources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE kestrova_warnings)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY KESTROVA_LIBRARIES ${name})
endfunction()

# kestrova_linked_closure(TARGET OUT): every target and library that TARGET
# links, directly or through the targets it links.
function(kestrova_linked_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link ${links})
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(NOT link IN_LIST seen)
        list(APPEND seen ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Every source of a test binary reads tests/support/QStringPrinter.h first,
# so that failure messages of the whole binary print Qt texts readably.
function(kestrova_test_printer target)
  target_compile_options(${target} PRIVATE
    "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/support/QStringPrinter.h")
endfunction()

# kestrova_test(NAME [GUI | WIDGETS] [DEPS ...]) in a tests/ folder: every
# .cpp of the folder makes one GoogleTest executable; its cases are
# registered with CTest. The binary links the test base (tests/support);
# tests of the subsystems add kestrova_test_context to DEPS for the started
# context. A folder without its own main.cpp gets the shared entry point
# with a core application object, with GUI a GUI application object (tests
# that draw), or with WIDGETS a widgets application object. With XVFB its
# cases run on a virtual X display of their own (Xvfb), as real windows.
function(kestrova_test name)
  cmake_parse_arguments(ARG "GUI;WIDGETS;XVFB" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kestrova_test_support GTest::gtest GTest::gmock kestrova_warnings)
  kestrova_test_printer(${name})
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
    if(ARG_WIDGETS)
      target_link_libraries(${name} PRIVATE kestrova_test_main_widgets)
    elseif(ARG_GUI)
      target_link_libraries(${name} PRIVATE kestrova_test_main_gui)
    else()
      target_link_libraries(${name} PRIVATE kestrova_test_main)
    endif()
  endif()
  target_compile_definitions(${name} PRIVATE
    KESTROVA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" KESTROVA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  if(ARG_XVFB)
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/on-virtual-display.sh)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${name})
endfunction()

# kestrova_program_per_file(PATTERN OUTPUT_DIR DIR [LINK ...] [COMPILE_OPTIONS ...]
#                           [LINK_OPTIONS ...] [DEFINITIONS ...])
# One program per file: every file of the calling folder matching PATTERN
# (bench_*.cpp, fuzz_*.cpp) becomes an executable named after the file, in
# DIR of the build. It links the libraries the caller set in <program>_deps,
# or all operation libraries when it set none, and LINK; <program>_sources
# names further sources of the folder (a shared main).
function(kestrova_program_per_file pattern)
  cmake_parse_arguments(ARG "" "OUTPUT_DIR" "LINK;COMPILE_OPTIONS;LINK_OPTIONS;DEFINITIONS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${pattern})
  foreach(src ${sources})
    get_filename_component(name ${src} NAME_WE)
    if(DEFINED ${name}_deps)
      set(deps ${${name}_deps})
    else()
      set(deps kestrova_operations)
    endif()
    set(extra "")
    foreach(more ${${name}_sources})
      list(APPEND extra ${CMAKE_CURRENT_SOURCE_DIR}/${more})
    endforeach()
    add_executable(${name} ${src} ${extra})
    target_link_libraries(${name} PRIVATE ${deps} ${ARG_LINK})
    if(ARG_COMPILE_OPTIONS)
      target_compile_options(${name} PRIVATE ${ARG_COMPILE_OPTIONS})
    endif()
    if(ARG_LINK_OPTIONS)
      target_link_options(${name} PRIVATE ${ARG_LINK_OPTIONS})
    endif()
    if(ARG_DEFINITIONS)
      target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${ARG_OUTPUT_DIR})
  endforeach()
endfunction()
