# Chooses how SinRad and CosRad (astro/radian_trig.cpp) are computed: the
# quarter-turn reduction of astro/radian_trig_reduction.cpp, or the C
# library's sinl and cosl. The reduction repeats glibc's x86-64 extended sine
# and cosine step for step, so it is taken only on x86-64 with glibc, and
# there only when cmake/radian_trig_check.cpp, built and run here, finds its
# values the library's bit for bit at every decision edge and over a random
# sample. Either way SinRad and CosRad give sinl's and cosl's values.
#
# Sets SELVARA_RADIAN_TRIG_REDUCED (ON or OFF), the cache entry
# SELVARA_RADIAN_TRIG_CHOSEN (what was chosen and why, for `cmake -L`), and
# writes ${PROJECT_BINARY_DIR}/generated/astro/radian_trig_choice.h.

set(SELVARA_RADIAN_TRIG "auto" CACHE STRING
    "Radian sine and cosine: auto (the reduction where the configure check proves it) or library (sinl, cosl)")
set_property(CACHE SELVARA_RADIAN_TRIG PROPERTY STRINGS auto library)

set(_trig_proof_files
    ${CMAKE_CURRENT_LIST_FILE}
    ${PROJECT_SOURCE_DIR}/cmake/radian_trig_check.cpp
    ${PROJECT_SOURCE_DIR}/astro/radian_trig_reduction.cpp
    ${PROJECT_SOURCE_DIR}/astro/radian_trig_reduction.h
    ${PROJECT_SOURCE_DIR}/tests/astro/trig_identity.h)
# A change to the reduction or to its proof configures again (and proves
# again: the proof is kept for one release of the library, one compiler and
# one text of these files).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_trig_proof_files})

set(SELVARA_RADIAN_TRIG_REDUCED OFF)
set(_trig_libc "")
if(NOT SELVARA_RADIAN_TRIG STREQUAL "auto")
  set(_trig_why "SELVARA_RADIAN_TRIG=${SELVARA_RADIAN_TRIG}")
elseif(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set(_trig_why "the reduction is for x86-64, this is ${CMAKE_SYSTEM_PROCESSOR}")
elseif(CMAKE_CROSSCOMPILING)
  set(_trig_why "cross-compiling: the check cannot run here")
else()
  # The C library's release, asked afresh at every configure.
  unset(SELVARA_LIBC_RELEASE_RUN CACHE)
  unset(SELVARA_LIBC_RELEASE_BUILT CACHE)
  try_run(SELVARA_LIBC_RELEASE_RUN SELVARA_LIBC_RELEASE_BUILT
          SOURCE_FROM_CONTENT libc_release.cpp
          "#include <gnu/libc-version.h>\n#include <cstdio>\nint main() { std::puts(gnu_get_libc_version()); }\n"
          RUN_OUTPUT_VARIABLE _trig_libc)
  string(STRIP "${_trig_libc}" _trig_libc)
  if(NOT SELVARA_LIBC_RELEASE_BUILT OR NOT SELVARA_LIBC_RELEASE_RUN EQUAL 0 OR _trig_libc STREQUAL "")
    set(_trig_libc "")
    set(_trig_why "no glibc found")
  else()
    set(_trig_key "${_trig_libc}-${CMAKE_CXX_COMPILER}-${CMAKE_CXX_COMPILER_VERSION}")
    foreach(_f IN LISTS _trig_proof_files)
      file(MD5 ${_f} _md5)
      string(APPEND _trig_key "-${_md5}")
    endforeach()
    string(MD5 _trig_key "${_trig_key}")
    if(NOT SELVARA_RADIAN_TRIG_PROOF_KEY STREQUAL _trig_key)
      message(STATUS "Proving the radian sine and cosine against glibc ${_trig_libc}")
      unset(SELVARA_RADIAN_TRIG_PROOF_RUN CACHE)
      unset(SELVARA_RADIAN_TRIG_PROOF_BUILT CACHE)
      try_run(SELVARA_RADIAN_TRIG_PROOF_RUN SELVARA_RADIAN_TRIG_PROOF_BUILT
              SOURCES ${PROJECT_SOURCE_DIR}/cmake/radian_trig_check.cpp
                      ${PROJECT_SOURCE_DIR}/astro/radian_trig_reduction.cpp
              CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}"
              COMPILE_DEFINITIONS -O2 -ffp-contract=off -fno-fast-math
              CXX_STANDARD 20
              CXX_STANDARD_REQUIRED ON
              COMPILE_OUTPUT_VARIABLE _trig_compile_output
              RUN_OUTPUT_VARIABLE _trig_run_output)
      # The counts: the second line of the check's output.
      string(REPLACE "\n" ";" _trig_lines "${_trig_run_output}")
      set(_trig_counts "")
      list(LENGTH _trig_lines _trig_line_count)
      if(_trig_line_count GREATER 1)
        list(GET _trig_lines 1 _trig_counts)
      endif()
      if(NOT SELVARA_RADIAN_TRIG_PROOF_BUILT)
        set(_trig_result "the check did not build")
        message(STATUS "${_trig_compile_output}")
      elseif(NOT SELVARA_RADIAN_TRIG_PROOF_RUN EQUAL 0)
        set(_trig_result "the check failed: ${_trig_counts}")
      else()
        set(_trig_result "proved: ${_trig_counts}")
      endif()
      set(SELVARA_RADIAN_TRIG_PROOF "${_trig_result}" CACHE INTERNAL "the outcome of the radian trigonometry check")
      set(SELVARA_RADIAN_TRIG_PROOF_KEY "${_trig_key}" CACHE INTERNAL "the release and files it was proved for")
    endif()
    if(SELVARA_RADIAN_TRIG_PROOF MATCHES "^proved: ")
      set(SELVARA_RADIAN_TRIG_REDUCED ON)
    endif()
    set(_trig_why "glibc ${_trig_libc}, ${SELVARA_RADIAN_TRIG_PROOF}")
  endif()
endif()

if(SELVARA_RADIAN_TRIG_REDUCED)
  set(_trig_chosen "reduction (${_trig_why})")
  set(_trig_define 1)
else()
  set(_trig_chosen "library sinl and cosl (${_trig_why})")
  set(_trig_define 0)
endif()
set(SELVARA_RADIAN_TRIG_CHOSEN "${_trig_chosen}" CACHE STRING
    "What the configure check chose for the radian sine and cosine (set by the build)" FORCE)
message(STATUS "Radian sine and cosine: ${_trig_chosen}")

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/astro/radian_trig_choice.h CONTENT
"// Written by the configure step (cmake/RadianTrig.cmake): how SinRad and
// CosRad are computed in this build.
// Radian sine and cosine: ${_trig_chosen}
#pragma once

#define SELVARA_RADIAN_TRIG_REDUCED ${_trig_define}
#define SELVARA_RADIAN_TRIG_PROVED_ON \"${_trig_libc}\"
#define SELVARA_RADIAN_TRIG_CHOSEN \"${_trig_chosen}\"
" @ONLY)
