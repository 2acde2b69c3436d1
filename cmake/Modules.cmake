# Helpers shared by src/, tests/ and bench/: strict warnings for our own
# code, and one static library per folder globbed from its sources.
set(GAME_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
# GCC 12's optimiser reports std::string concatenation as overlapping
# copies and a counted handle's last release as a use after free, where
# neither happens (both fixed in later releases). Optimised builds with
# tests would stop on them, so they stay warnings there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND GAME_WARNINGS -Wno-error=restrict -Wno-error=use-after-free)
endif()


# One test executable per tests/ sub-folder, registered with CTest.
function(game_tests name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${GAME_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Engine-layer tests link only the engine layer, so a half-built game
  # folder never blocks them.
  if(dir MATCHES "/platform/")
    target_link_libraries(${name} PRIVATE platform test_support GTest::gtest GTest::gmock ${ARGN})
  else()
    target_link_libraries(${name} PRIVATE platform gamecode test_support GTest::gtest GTest::gmock ${ARGN})
  endif()
  target_compile_definitions(${name} PRIVATE
    GAME_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    GAME_BINARY="$<TARGET_FILE:game>")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "GAME_ASSETS=${PROJECT_SOURCE_DIR}/assets")
endfunction()
