# libpandrel.so: the system, one folder per subsystem. Only the desktop API
# and the COM entry points are exported (PANDREL_EXPORT).
#
# The unit tests link the same objects through libpandrel_system.so, one
# shared copy instead of one static copy in each test program (sanitizer data
# over every object makes each copy some 200 MB). For that the objects keep
# default visibility when tests are built, and libpandrel.so's exports are
# then held to the marked ones by a version script made from the marks.
set(PANDREL_SUBSYSTEMS core frame itemgrid appscreen search navigate wallpaper
    mirrorscreen notify config guidescreen favorites instructor)
set(PANDREL_SOURCES)
set(PANDREL_HEADERS)
foreach(sub ${PANDREL_SUBSYSTEMS})
  file(GLOB_RECURSE sub_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${sub}/*.cpp)
  file(GLOB_RECURSE sub_hdrs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${sub}/*.h)
  list(APPEND PANDREL_SOURCES ${sub_srcs})
  list(APPEND PANDREL_HEADERS ${sub_hdrs})
endforeach()

pandrel_nonempty(PANDREL_SOURCES)
add_library(pandrel_objects OBJECT ${PANDREL_SOURCES})
if(NOT PANDREL_TESTS)
  set_target_properties(pandrel_objects PROPERTIES
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endif()
target_include_directories(pandrel_objects PUBLIC ${CMAKE_SOURCE_DIR})
if(PANDREL_TESTS)
  # The test programs and libpandrel_system.so share one ATL module.
  target_compile_definitions(pandrel_objects PUBLIC PANDREL_ATL_ONE_MODULE)
endif()
target_link_libraries(pandrel_objects PUBLIC ${PANDREL_PLATFORM_FOR_SYSTEM})

add_library(pandrel SHARED $<TARGET_OBJECTS:pandrel_objects>)
target_link_libraries(pandrel PRIVATE pandrel_objects)
# -Bsymbolic: the library's own calls stay inside it even where a program has
# loaded another copy of the system (a test program) before it.
target_link_options(pandrel PRIVATE -Wl,--no-undefined -Wl,-Bsymbolic)

if(PANDREL_TESTS)
  set(exports)
  foreach(file ${PANDREL_SOURCES} ${PANDREL_HEADERS})
    file(STRINGS ${file} marked REGEX "^[ \t]*PANDREL_EXPORT[ \t]")
    foreach(line ${marked})
      if(line MATCHES "([A-Za-z_][A-Za-z0-9_]*)[ \t]*\\(")
        list(APPEND exports ${CMAKE_MATCH_1})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES exports)
  list(SORT exports)
  list(JOIN exports ";\n    " export_lines)
  set(version_script ${CMAKE_BINARY_DIR}/pandrel.exports)
  file(CONFIGURE OUTPUT ${version_script}
       CONTENT "{\n  global:\n    ${export_lines};\n  local: *;\n};\n")
  target_link_options(pandrel PRIVATE -Wl,--version-script=${version_script})
  set_property(TARGET pandrel APPEND PROPERTY LINK_DEPENDS ${version_script})

  add_library(pandrel_system SHARED $<TARGET_OBJECTS:pandrel_objects>)
  target_link_libraries(pandrel_system PUBLIC pandrel_objects)
  target_link_options(pandrel_system PRIVATE -Wl,--no-undefined)
endif()
