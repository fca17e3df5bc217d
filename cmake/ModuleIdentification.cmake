# Every program and shared library of the project carries an identification block: the
# module marker, a NUL, the module's description, a NUL, its version text, a NUL. The About
# dialog finds the blocks by scanning the installation's files (core/files/ModuleIdentification.h
# holds the scanner, which knows the marker without keeping it as one piece of text).
# The version list of the About dialog drops the first three bytes of each version text, so
# the text starts with "V: " before the version itself.
set(QUELBO_MODULE_MARKER "QuelboModuleIdentification:8F3A-61D2-C4B7-0E95-7A13")
set(QUELBO_MODULE_VERSION "V: 1.0.0")

function(quelbo_identify_modules dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    # quelbo_all is the tests' copy of the libraries, never part of an installation.
    if((type STREQUAL "EXECUTABLE" OR type STREQUAL "SHARED_LIBRARY") AND NOT target STREQUAL "quelbo_all")
      set(source ${CMAKE_BINARY_DIR}/identification/${target}.cpp)
      file(CONFIGURE OUTPUT ${source} CONTENT
"// Generated: the identification block of ${target}.
[[gnu::used]] static const char kModuleIdentification[] =
    \"${QUELBO_MODULE_MARKER}\\0${target}\\0${QUELBO_MODULE_VERSION}\";
")
      target_sources(${target} PRIVATE ${source})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    quelbo_identify_modules(${subdir})
  endforeach()
endfunction()

quelbo_identify_modules(${CMAKE_SOURCE_DIR})
