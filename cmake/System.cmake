# libpandrel.so: the system, one folder per subsystem. Built with hidden
# visibility; only the desktop API and the COM entry points are exported
# (PANDREL_EXPORT). The same objects are linked into the unit tests.
set(PANDREL_SUBSYSTEMS core frame itemgrid appscreen search navigate wallpaper
    mirrorscreen notify config guidescreen favorites instructor)
set(PANDREL_SOURCES)
foreach(sub ${PANDREL_SUBSYSTEMS})
  file(GLOB_RECURSE sub_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${sub}/*.cpp)
  list(APPEND PANDREL_SOURCES ${sub_srcs})
endforeach()

pandrel_nonempty(PANDREL_SOURCES)
add_library(pandrel_objects OBJECT ${PANDREL_SOURCES})
set_target_properties(pandrel_objects PROPERTIES
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(pandrel_objects PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(pandrel_objects PUBLIC ${PANDREL_PLATFORM_FOR_SYSTEM})

add_library(pandrel SHARED $<TARGET_OBJECTS:pandrel_objects>)
target_link_libraries(pandrel PRIVATE pandrel_objects)
target_link_options(pandrel PRIVATE -Wl,--no-undefined)
