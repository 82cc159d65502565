# The project's warning set, and QUORVAN_WERROR to make it fatal (CI turns it
# on for every flavour: scripts/build.sh).
#
# quorvan_warnings(<target>) gives one target the strict set for its C++
# sources. quorvan_warnings_everywhere(<dir> ...) applies it to every target
# that the listed source folders define, so third-party code (GoogleTest from
# /usr/src, utf8proc's C source) keeps its own flags.

option(QUORVAN_WERROR "Treat the project's warnings as errors" OFF)

set(QUORVAN_WARNINGS_GNU_CLANG
  -Wall -Wextra -Wpedantic
  -Wconversion -Wshadow -Wold-style-cast -Wcast-qual
  -Wnon-virtual-dtor -Woverloaded-virtual
  -Wformat=2 -Wimplicit-fallthrough -Wmissing-declarations)
# GCC only: casts to the type the value already has, repeated conditions.
# -Wno-restrict: GCC 12 reports false overlaps inside std::string (GCC bug
# 105329).
set(QUORVAN_WARNINGS_GNU -Wuseless-cast -Wduplicated-cond -Wlogical-op -Wno-restrict)
# Not in the set: -Wsign-conversion. Pixel and byte arithmetic mixes sizes and
# ints on purpose (every such value is range-checked where it is read), and
# the ~300 casts it asks for would hide the conversions that matter.

function(quorvan_warnings target)
  set(flags)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    set(flags ${QUORVAN_WARNINGS_GNU_CLANG})
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      list(APPEND flags ${QUORVAN_WARNINGS_GNU})
    endif()
    if(QUORVAN_WERROR)
      list(APPEND flags -Werror)
    endif()
  endif()
  foreach(flag IN LISTS flags)
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${flag}>)
  endforeach()
endfunction()

function(quorvan_warnings_everywhere)
  foreach(dir IN LISTS ARGN)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${dir}" NORMALIZE ours)
    if(NOT ours)
      continue()  # GoogleTest from /usr/src
    endif()
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
        quorvan_warnings(${target})
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    if(subdirs)
      quorvan_warnings_everywhere(${subdirs})
    endif()
  endforeach()
endfunction()
