# Helpers shared by the build of the platform, the system and the tests.

# A target needs at least one source; a folder that has none yet gets an empty one.
macro(pandrel_nonempty var)
  if(NOT ${var})
    set(${var} ${CMAKE_BINARY_DIR}/pandrel_empty.cpp)
    if(NOT EXISTS ${${var}})
      file(WRITE ${${var}} "")
    endif()
  endif()
endmacro()

# pandrel_platform_module(<name> [DEPS <targets>...])
# A platform module is one shared library built from platform/<name>/src, with
#   <name>           the library; its include/ is what the system may use,
#   <name>_internal  include/ plus internal/, for the other platform modules,
#   <name>_sim       include/ plus sim/, for the tests and the host.
# The system's targets link <name> only, so sim/ and internal/ stay off their
# include path.
function(pandrel_platform_module name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/src/*.cpp ${dir}/src/*.c)
  pandrel_nonempty(srcs)
  add_library(${name} SHARED ${srcs})
  target_include_directories(${name}
    PUBLIC $<BUILD_INTERFACE:${dir}/include>
    PRIVATE ${dir}/src ${dir}/internal ${dir}/sim)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} Threads::Threads)
  add_library(${name}_internal INTERFACE)
  target_include_directories(${name}_internal INTERFACE ${dir}/internal)
  target_link_libraries(${name}_internal INTERFACE ${name})
  add_library(${name}_sim INTERFACE)
  target_include_directories(${name}_sim INTERFACE ${dir}/sim ${dir}/internal)
  target_link_libraries(${name}_sim INTERFACE ${name})
endfunction()

# pandrel_runtime_dll(<file name without .dll> SOURCES <files>... [DEPS <targets>...])
# A library that the system loads by name at run time (LoadLibraryW): a shared
# object named exactly "<name>.dll" in the bin folder.
function(pandrel_runtime_dll name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name}_dll MODULE ${ARG_SOURCES})
  set_target_properties(${name}_dll PROPERTIES PREFIX "" OUTPUT_NAME ${name} SUFFIX ".dll")
  set_property(GLOBAL APPEND PROPERTY PANDREL_RUNTIME_DLLS ${name}_dll)
  target_link_libraries(${name}_dll PRIVATE ${ARG_DEPS})
endfunction()

# pandrel_add_tests(<folder> LIBS <targets>...)
# Every <folder>/*_test.cpp becomes one test program, discovered by ctest.
# A program named in PANDREL_THREAD_TESTS (its target name) gets the ctest
# label "threads" and joins the target pandrel_threads_tests, which the
# ThreadSanitizer step builds and runs.
function(pandrel_add_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  string(REPLACE "/" "_" prefix ${folder})
  foreach(test ${tests})
    get_filename_component(base ${test} NAME_WE)
    set(target ${prefix}_${base})
    add_executable(${target} ${test} ${PANDREL_LSAN_SUPPRESSIONS})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
    # The test bed links the whole bin folder into each platform root: every
    # test runs against a complete one.
    add_dependencies(${target} pandrel_runtime)
    target_compile_definitions(${target} PRIVATE
      PANDREL_BIN_DIR_DEFAULT="${PANDREL_BIN_DIR}" PANDREL_SOURCE_DIR_DEFAULT="${CMAKE_SOURCE_DIR}")
    # One variable only: a list here would be split by the discovery script.
    set(properties ENVIRONMENT "PANDREL_BIN_DIR=${PANDREL_BIN_DIR}")
    if(target IN_LIST PANDREL_THREAD_TESTS)
      list(APPEND properties LABELS threads)
      set_property(GLOBAL APPEND PROPERTY PANDREL_THREAD_TEST_TARGETS ${target})
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES ${properties})
  endforeach()
endfunction()
