# The program's sources under src/, sorted into the library, the unit tests
# and the micro-benchmarks. Included by the main project and by the fuzz
# project, which builds the same library under its own sanitizers.
#
# Sets VORK_SOURCE_DIR (the top of the checkout), VORK_LIB_SOURCES (all
# but main and the tests), VORK_UNIT_TEST_SOURCES and VORK_PERF_SOURCES.

get_filename_component(VORK_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

file(GLOB_RECURSE VORK_ALL_SOURCES CONFIGURE_DEPENDS ${VORK_SOURCE_DIR}/src/*.cc)
set(VORK_LIB_SOURCES ${VORK_ALL_SOURCES})
list(FILTER VORK_LIB_SOURCES EXCLUDE REGEX "(_test|_perftest)\\.cc$|/main\\.cc$")
set(VORK_UNIT_TEST_SOURCES ${VORK_ALL_SOURCES})
list(FILTER VORK_UNIT_TEST_SOURCES INCLUDE REGEX "_test\\.cc$")
set(VORK_PERF_SOURCES ${VORK_ALL_SOURCES})
list(FILTER VORK_PERF_SOURCES INCLUDE REGEX "_perftest\\.cc$")

# The version the program prints is the main project's project(VERSION); the
# fuzz project, which declares none, reads it from the main CMakeLists.txt.
if(DEFINED vork_VERSION)
  set(VORK_VERSION "${vork_VERSION}")
else()
  file(STRINGS "${VORK_SOURCE_DIR}/CMakeLists.txt" vork_project_line REGEX "^project\\(vork VERSION ")
  string(REGEX MATCH "VERSION ([0-9.]+)" vork_version_match "${vork_project_line}")
  set(VORK_VERSION "${CMAKE_MATCH_1}")
endif()
set_source_files_properties("${VORK_SOURCE_DIR}/src/driver/version.cc"
                            PROPERTIES COMPILE_DEFINITIONS "VORK_VERSION=\"${VORK_VERSION}\"")
