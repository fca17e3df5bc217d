# Helpers shared by every folder's CMakeLists.txt.

# quelbo_library(NAME [SHARED] [BATCH n] [SOURCES_DIR dir...] [LIBS lib...])
# A library from every .cpp below the folder(s) (default: the current folder). With QUELBO_UNITY
# it compiles in batches of n sources (default sixteen: the libraries that moved from batches of
# eight to sixteen compile in a tenth less CPU time; a library whose files share file-local names
# keeps eight).
function(quelbo_library name)
  cmake_parse_arguments(Q "SHARED" "BATCH" "SOURCES_DIR;LIBS;EXCLUDE" ${ARGN})
  if(NOT Q_BATCH)
    set(Q_BATCH 16)
  endif()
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
  if(NOT sources AND NOT Q_SHARED)
    # A folder whose first sources are still to come: a target others can already name.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    if(Q_LIBS)
      target_link_libraries(${name} INTERFACE ${Q_LIBS})
    endif()
    return()
  endif()
  if(Q_SHARED)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(Q_LIBS)
    target_link_libraries(${name} PUBLIC ${Q_LIBS})
  endif()
  quelbo_umbrella_pch(${name})
  quelbo_unity(${name} BATCH ${Q_BATCH})
  if(NOT Q_SHARED)
    quelbo_register_library(${name})
  endif()
endfunction()

# With QUELBO_SHARED_TESTS the tests, the fuzz replays and the benchmarks reach the project's
# static libraries through one shared library, quelbo_all, instead of each carrying its own
# copy of them: a copy is about 200 MB under the sanitizers, and linking it a hundred times was
# an eighth of a fresh build. The program, the simulator and the outside libraries keep their
# static links, and so does an optimised benchmark build (bench/run), where calls through the
# shared library's table would be measured too. ./test.sh (and so CI) turns it on, and so does the
# libFuzzer configuration (QUELBO_FUZZ), whose tests at -O2 with full debug information would take
# some 30 GB as static programs; its fuzz programs keep their static links (quelbo_fuzz), so that
# libFuzzer follows the coverage of only the code a target reaches.
option(QUELBO_SHARED_TESTS "Link the tests with the project's libraries as one shared library" ${QUELBO_FUZZ})

# quelbo_register_library(NAME): NAME is one of the project's static libraries, part of quelbo_all.
function(quelbo_register_library name)
  set_property(GLOBAL APPEND PROPERTY QUELBO_PROJECT_LIBS ${name})
endfunction()

# quelbo_hidden_visibility(TARGET): TARGET's symbols stay inside the module that links it, except
# with QUELBO_SHARED_TESTS, where quelbo_all must export them to the tests. The shared libraries
# made of such a library export only what their version scripts list either way.
function(quelbo_hidden_visibility target)
  if(NOT QUELBO_SHARED_TESTS)
    target_compile_options(${target} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
  endif()
endfunction()

# quelbo_link(TARGET lib...): TARGET links the libs privately; with QUELBO_SHARED_TESTS the
# project's own libraries among them (alone or in a link group of project libraries only) are
# replaced by quelbo_all, so that no program holds a second copy of what quelbo_all holds.
function(quelbo_link target)
  if(NOT QUELBO_SHARED_TESTS)
    target_link_libraries(${target} PRIVATE ${ARGN})
    return()
  endif()
  get_property(project_libs GLOBAL PROPERTY QUELBO_PROJECT_LIBS)
  list(APPEND project_libs simmodules)
  set(kept)
  set(shared OFF)
  foreach(lib IN LISTS ARGN)
    if(lib MATCHES "^\\$<LINK_GROUP:RESCAN,(.*)>$")
      string(REPLACE "," ";" members "${CMAKE_MATCH_1}")
      set(outside OFF)
      foreach(member IN LISTS members)
        if(NOT member IN_LIST project_libs)
          set(outside ON)
        endif()
      endforeach()
      if(outside)
        message(FATAL_ERROR "quelbo_link(${target}): ${lib} mixes outside libraries into a link group")
      endif()
      set(shared ON)
    elseif(lib IN_LIST project_libs)
      set(shared ON)
    else()
      list(APPEND kept "${lib}")
    endif()
  endforeach()
  if(shared)
    list(APPEND kept quelbo_all)
  endif()
  target_link_libraries(${target} PRIVATE ${kept})
endfunction()

# quelbo_make_shared_all(): with QUELBO_SHARED_TESTS, quelbo_all from the whole of every
# registered library. Called once every library exists.
function(quelbo_make_shared_all)
  if(NOT QUELBO_SHARED_TESTS)
    return()
  endif()
  get_property(project_libs GLOBAL PROPERTY QUELBO_PROJECT_LIBS)
  set(archives)
  foreach(lib IN LISTS project_libs)
    list(APPEND archives "$<TARGET_FILE:${lib}>")
  endforeach()
  add_library(quelbo_all SHARED ${CMAKE_SOURCE_DIR}/cmake/SharedAll.cpp)
  # The whole archives come first; the libraries named again after them only bring in what
  # they need from outside (their archives then add nothing).
  target_link_options(quelbo_all PRIVATE "LINKER:--whole-archive" ${archives} "LINKER:--no-whole-archive"
                      ${QUELBO_NO_UNDEFINED})
  set_property(TARGET quelbo_all APPEND PROPERTY LINK_DEPENDS ${archives})
  target_link_libraries(quelbo_all PRIVATE ${project_libs})
  # What a program needs to compile against the libraries, without their archives.
  foreach(lib IN LISTS project_libs)
    target_include_directories(quelbo_all INTERFACE $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(quelbo_all INTERFACE $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_DEFINITIONS>)
  endforeach()
  # Tests reach zlib directly, as the wire code does, which used to hand it on to them.
  find_package(ZLIB REQUIRED)
  target_link_libraries(quelbo_all PUBLIC platform ZLIB::ZLIB)
endfunction()

# quelbo_unity(TARGET [BATCH n]): with QUELBO_UNITY, TARGET compiles its sources in batches of n
# (default eight; 0 is all of them in one), each batch one compiler run that parses the shared
# headers and instantiates the shared templates once. File-local names (in an anonymous
# namespace or static) must then differ between the files of a folder.
function(quelbo_unity target)
  cmake_parse_arguments(Q "" "BATCH" "" ${ARGN})
  if(NOT DEFINED Q_BATCH)
    set(Q_BATCH 8)
  endif()
  if(QUELBO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${Q_BATCH})
    # A class of a batched .cpp that holds a file-local type looks to the compiler like a header's
    # class doing so; each file on its own is checked by the build without batches. (clang has
    # no such warning, and warns of the option.)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:$<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>>)
  endif()
endfunction()

# quelbo_umbrella_pch(TARGET): with QUELBO_PCH, TARGET's C++ sources start from the layer's
# precompiled umbrella header.
function(quelbo_umbrella_pch target)
  # The layer itself always precompiles it (platform/CMakeLists.txt).
  if(QUELBO_PCH AND NOT target STREQUAL "platform")
    target_precompile_headers(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/platform/platform.h>")
  endif()
endfunction()

# quelbo_add_test(NAME PROGRAM [ARG...])
# A ctest test that runs a GoogleTest program through RunTestProgram.cmake: besides a failing
# exit code, a program that ends before its run is over fails, so that cases left unrun never
# pass as a success.
function(quelbo_add_test name program)
  set(args ${ARGN})
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> "-DARGS=${args}"
           -DMARK=${CMAKE_CURRENT_BINARY_DIR}/${name}.unfinished -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/RunTestProgram.cmake)
endfunction()

# quelbo_on_standin_comm(TARGET)
# Puts a test program in the folder of the stand-in communication library (tests/core_conn/lib),
# built there as libCommora.so: the program's "Commora.dll", found beside the program as the
# installed program finds the real one, is then the stand-in whose answers the tests set. The
# program's other libraries stay in bin/; those it loads by file name from its own folder (the
# formula component, the file component) are linked into the folder beside it.
function(quelbo_on_standin_comm target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/standin
                        BUILD_RPATH "$ORIGIN;${CMAKE_BINARY_DIR}/bin")
  add_dependencies(${target} CommoraStandIn)
  # The links are made once, by one target, for every program of the folder: made by each
  # program after its link, two programs linked at once raced on the same link.
  # Each link is an output of its own, made again only when missing: a build with nothing to do
  # does nothing here either.
  if(NOT TARGET standin_links)
    set(links)
    foreach(lib Kestrom Quarn)
      if(TARGET ${lib})
        set(link ${CMAKE_BINARY_DIR}/standin/lib${lib}.so)
        add_custom_command(OUTPUT ${link}
                           COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/standin
                           COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE:${lib}> ${link}
                           DEPENDS ${lib} VERBATIM)
        list(APPEND links ${link})
      endif()
    endforeach()
    add_custom_target(standin_links DEPENDS ${links})
  endif()
  add_dependencies(${target} standin_links)
endfunction()

# quelbo_test_compile_options(TARGET): how a test program's own sources compile.
function(quelbo_test_compile_options target)
  # The test bodies themselves are not optimised: at -O2 under the sanitizers the expanded
  # assertion macros cost three times the compile time, and the code under test keeps its own
  # optimisation in its libraries.
  target_compile_options(${target} PRIVATE -O0)
  if(QUELBO_SANITIZE)
    # Nor do the test bodies carry line tables in the sanitizer build: a tenth of their compile
    # time. A report still names the test's function, and the frames of the code under test, in
    # the libraries, keep their file and line; an assertion names its own file and line.
    target_compile_options(${target} PRIVATE -g0)
    # The undefined-behaviour checks watch the code under test, in the libraries; in the test
    # bodies, whose expanded assertions they would instrument by the thousand, they cost a
    # third of the compile time (36 CPU-seconds of a test program's batch against 25). The
    # test bodies keep the address checks, so that the buffers they hand to the code under
    # test keep their guards.
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined,float-cast-overflow)
  endif()
endfunction()

# With QUELBO_TEST_PCH every test program starts from one precompiled header of the test
# framework and the layer's umbrella header, compiled once for them all (quelbo_test_pch, with
# the test programs' own flags; their paths given as -D stay out of it, so that it serves each
# of them). Parsing those headers was a fifth of a test program's batch. It is on where no
# compiler cache serves the build (top-level CMakeLists.txt): the cache cannot keep a compile
# that reads a precompiled header, and would compile every test program again in each checkout.
# A program whose flags differ from the others' turns it off (DISABLE_PRECOMPILE_HEADERS), or
# the compiler warns that it cannot use the header.
function(quelbo_test_pch)
  if(TARGET quelbo_test_pch)
    return()
  endif()
  add_library(quelbo_test_pch OBJECT ${CMAKE_SOURCE_DIR}/cmake/TestPch.cpp)
  # Compiled as the programs' sources are (-fPIE, not a library's -fPIC), or they could not use it.
  set_target_properties(quelbo_test_pch PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_compile_options(quelbo_test_pch PRIVATE -fPIE)
  quelbo_link(quelbo_test_pch GTest::gtest GTest::gmock platform)
  quelbo_test_compile_options(quelbo_test_pch)
  target_include_directories(quelbo_test_pch PRIVATE ${CMAKE_SOURCE_DIR})
  target_precompile_headers(quelbo_test_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>
                            "$<$<COMPILE_LANGUAGE:CXX>:${CMAKE_SOURCE_DIR}/platform/platform.h>")
endfunction()

# quelbo_test(AREA [NO_UNITY] [LIBS lib...])
# One GoogleTest executable per test folder, from every .cpp in it; run headless. NO_UNITY keeps
# the folder out of unity batches (for files that bring shared helpers in with using-directives).
function(quelbo_test area)
  cmake_parse_arguments(Q "NO_UNITY" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${area} ${sources})
  quelbo_link(test_${area} ${Q_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  quelbo_test_compile_options(test_${area})
  if(QUELBO_TEST_PCH)
    quelbo_test_pch()
    target_precompile_headers(test_${area} REUSE_FROM quelbo_test_pch)
  else()
    quelbo_umbrella_pch(test_${area})
  endif()
  if(NOT Q_NO_UNITY)
    # A test program is one batch: its sources share the test framework's and the fixtures'
    # headers and templates, which every further batch of the folder parsed and generated
    # again (a folder of 23 sources: 67 CPU-seconds in three batches, 49 in one).
    quelbo_unity(test_${area} BATCH 0)
  endif()
  target_include_directories(test_${area} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(test_${area} PRIVATE
    QUELBO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    QUELBO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUELBO_BINARY_DIR="${CMAKE_BINARY_DIR}")
  quelbo_add_test(${area} test_${area})
  set_tests_properties(${area} PROPERTIES
    ENVIRONMENT "QUELBO_BACKEND=headless;TZ=Asia/Shanghai;ASAN_OPTIONS=detect_leaks=0"
    TIMEOUT 600)
endfunction()

# quelbo_resources(TARGET [DIR dir] [NAME name] [HEADERS header...])
# Compiles the resource scripts (*.rc) of `dir` (default: the current folder's res/) into the
# module's resource table, a generated source whose object TARGET links. TARGET must be the
# module itself (the program, a shared library or a test), not a static library that it links:
# the table registers itself from a static constructor the linker would otherwise drop.
# Images named by the scripts are read from beside them. Needs python3 at build time. A module
# that compiles the scripts of several folders gives each call but one a NAME of its own (kept
# for the callers; the table is named by its folder and headers).
# The same folder's table serves many modules (the program, a dozen tests, benchmarks, fuzz
# replays): it is generated and compiled once, an object library whose object each module links.
# The resource compiler runs once a table at build time, and FindPython starts the interpreter a
# dozen times while configuring: the distribution's interpreter, where there is one, starts in a
# tenth of the time that a version manager's shim, first on the PATH of some machines, takes.
if(NOT Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
function(quelbo_resources target)
  cmake_parse_arguments(Q "" "DIR;NAME" "HEADERS" ${ARGN})
  if(NOT Q_DIR)
    set(Q_DIR ${CMAKE_CURRENT_SOURCE_DIR}/res)
  endif()
  set(headers ${CMAKE_SOURCE_DIR}/platform/win/WinDefs.h ${Q_HEADERS})
  string(MD5 key "${Q_DIR};${headers}")
  string(SUBSTRING ${key} 0 12 key)
  set(table quelbo_res_${key})
  if(NOT TARGET ${table})
    file(GLOB scripts CONFIGURE_DEPENDS ${Q_DIR}/*.rc)
    file(GLOB inputs CONFIGURE_DEPENDS ${Q_DIR}/*)
    if(NOT scripts)
      message(FATAL_ERROR "quelbo_resources(${target}): no .rc file in ${Q_DIR}")
    endif()
    file(RELATIVE_PATH name ${CMAKE_SOURCE_DIR} ${Q_DIR})
    string(MAKE_C_IDENTIFIER "${name}" name)
    set(out ${CMAKE_BINARY_DIR}/resources/${name}_${key}.cpp)
    set(header_args)
    foreach(h ${headers})
      list(APPEND header_args --header ${h})
    endforeach()
    add_custom_command(OUTPUT ${out}
      COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/rescomp.py -o ${out}
              -I ${Q_DIR} ${header_args} ${scripts}
      DEPENDS ${CMAKE_SOURCE_DIR}/scripts/rescomp.py ${inputs} ${headers}
      COMMENT "Compiling the resources of ${name}"
      VERBATIM)
    add_library(${table} OBJECT ${out})
    target_include_directories(${table} PRIVATE ${CMAKE_SOURCE_DIR})
  endif()
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${table}>)
endfunction()
