# AddressSanitizer and UndefinedBehaviorSanitizer for the Debug tree the tests run in (on by
# default there). Every executable carries the sanitizer options (SanitizerDefaults.cpp), so a
# test binary halts on the first report whether ctest, a script or a person starts it, and a
# program a test launches behaves the same.
if(CMAKE_BUILD_TYPE STREQUAL "Debug" AND QUORLIN_BUILD_TESTS)
  set(quorlin_sanitize_default ON)
else()
  set(quorlin_sanitize_default OFF)
endif()
option(QUORLIN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer"
  ${quorlin_sanitize_default})

if(QUORLIN_SANITIZE)
  # Line tables only (-g1): a sanitizer's stack trace still names each frame's file and line, and
  # the compiler writes a fraction of the debug information of -g.
  option(QUORLIN_LIGHT_DEBUG_INFO "Build the sanitizer tree with line tables only (-g1)" ON)
  if(QUORLIN_LIGHT_DEBUG_INFO)
    foreach(language C CXX)
      string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_${language}_FLAGS_DEBUG "${CMAKE_${language}_FLAGS_DEBUG}")
    endforeach()
  endif()
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # A position-independent executable relocates every pointer of the sanitizers' per-check data at
  # start, about 150 MB in the application's test binary: each test process paid over a second
  # of CPU for it. Linked at a fixed address, those pages are only read when a check reports.
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie")
  add_library(QuorlinSanitizerDefaults OBJECT "${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.cpp")
  target_compile_definitions(QuorlinSanitizerDefaults PRIVATE
    QUORLIN_SANITIZER_SUPPRESSIONS="${CMAKE_SOURCE_DIR}/scripts/sanitizers")
  # Every target defined after this point links the options in.
  link_libraries(QuorlinSanitizerDefaults)
endif()

# quorlin_optimize_pixel_loops(files...): files whose loops touch every pixel of a picture at each
# frame of a live tool or a recording (the loupe's lens, the desktop beneath our windows, the
# screen's picture). They are compiled optimised in the sanitizer tree too, with the sanitizers
# still checking them: unoptimised, each pixel's indexing and check is a call of its own, and the
# end-to-end tests that keep a live tool running spent a tenth of their processor time in these
# loops alone. The vectoriser weighs loops as at -O3, so that the innermost loops written to work on
# several pixels at a time, left unchecked (QUORLIN_UNCHECKED_PIXEL_LOOP), do so here as they do in
# the tree that ships. A file with options of its own is compiled outside the unity batches.
function(quorlin_optimize_pixel_loops)
  if(QUORLIN_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
    set_property(SOURCE ${ARGN} APPEND PROPERTY COMPILE_OPTIONS -O2 -fvect-cost-model=dynamic)
  endif()
endfunction()
