# Helpers shared by every folder's CMakeLists.txt.

# quelbo_library(NAME [SHARED] [SOURCES_DIR dir...] [LIBS lib...])
# A library from every .cpp below the folder(s) (default: the current folder).
function(quelbo_library name)
  cmake_parse_arguments(Q "SHARED" "" "SOURCES_DIR;LIBS;EXCLUDE" ${ARGN})
  if(NOT Q_SOURCES_DIR)
    set(Q_SOURCES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(sources)
  foreach(d ${Q_SOURCES_DIR})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.c)
    list(APPEND sources ${found})
  endforeach()
  foreach(pattern ${Q_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(Q_SHARED)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(Q_LIBS)
    target_link_libraries(${name} PUBLIC ${Q_LIBS})
  endif()
endfunction()

# quelbo_test(AREA [LIBS lib...])
# One GoogleTest executable per test folder, from every .cpp in it; run headless.
function(quelbo_test area)
  cmake_parse_arguments(Q "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(test_${area} ${sources})
  target_link_libraries(test_${area} PRIVATE ${Q_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(test_${area} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(test_${area} PRIVATE
    QUELBO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    QUELBO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUELBO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${area} COMMAND test_${area})
  set_tests_properties(${area} PROPERTIES
    ENVIRONMENT "QUELBO_BACKEND=headless;TZ=Asia/Shanghai;ASAN_OPTIONS=detect_leaks=0"
    TIMEOUT 600)
endfunction()
