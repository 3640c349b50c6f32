# Build helpers shared by every folder.
include(${CMAKE_CURRENT_LIST_DIR}/LibraryGraph.cmake)

# Adds every direct sub-folder of the current source folder that has a CMakeLists.txt,
# so a new subsystem joins the build without editing its parent.
function(pallomir_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# pallomir_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A static library of one subsystem; includes resolve from src/.
function(pallomir_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  pallomir_record_library(${name})
endfunction()

find_package(GTest QUIET)
include(GoogleTest)

# pallomir_test(NAME SOURCES ... LIBS ... [LABELS unit|gl|net|x11|integration])
# A GoogleTest executable; every test case runs in a fresh temporary directory
# (see tests/support/TestMain.cpp) so log files never collide.
function(pallomir_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} pallomir_testmain GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    PALLOMIR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PALLOMIR_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT})
  foreach(label ${ARG_LABELS})
    set_property(GLOBAL APPEND PROPERTY PALLOMIR_TESTS_${label} ${name})
  endforeach()
endfunction()

# Targets that build just the tests of a label (the sanitizer build uses them).
function(pallomir_finish_test_targets)
  foreach(label unit gl net x11 integration)
    get_property(targets GLOBAL PROPERTY PALLOMIR_TESTS_${label})
    add_custom_target(tests_${label})
    if(targets)
      add_dependencies(tests_${label} ${targets})
    endif()
  endforeach()
endfunction()

# pallomir_embed_resource(TARGET NAME TYPE FILE)
# Builds FILE into TARGET as the resource NAME of TYPE (found with TQFindResource at run
# time). The generated source registers itself when the program starts, so add it to the
# executable, not to a static library (the linker would drop it).
function(pallomir_embed_resource target name type file)
  string(MAKE_C_IDENTIFIER "res_${type}_${name}" ident)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${ident}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DNAME=${name} -DTYPE=${type} -DIDENT=${ident}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedResource.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/EmbedResource.cmake
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
