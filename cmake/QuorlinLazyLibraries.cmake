# Heavy shared libraries that only some features use (media codecs, text and barcode recognition,
# documents, speech) are bound lazily: the program links generated entry points instead of the
# libraries, and each library is loaded by its soname on the first call of one of its functions.
# This keeps them out of the memory of an application that sits in the tray (see
# cmake/lazy/lazy-stubs.sh). Referencing a data symbol of such a library fails the link.
#
#   quorlin_lazy_libraries(TARGET GROUP LIBRARY_FILES...)
# makes the static library TARGET with the entry points of every exported function of the given
# shared library files. `GROUP` names them for quorlin_lazy_load().
#   quorlin_compile_only(TARGET IMPORTED_TARGETS...)
# gives TARGET the include folders, definitions and options of imported targets without linking them.
set(QUORLIN_LAZY_DIR "${CMAKE_CURRENT_LIST_DIR}/lazy")

if(NOT TARGET QuorlinLazyRuntime)
  find_package(Threads REQUIRED)
  add_library(QuorlinLazyRuntime STATIC "${QUORLIN_LAZY_DIR}/LazyLibraryRuntime.c" "${QUORLIN_LAZY_DIR}/LazyLibraryRuntime.h")
  target_include_directories(QuorlinLazyRuntime PUBLIC "${QUORLIN_LAZY_DIR}")
  target_link_libraries(QuorlinLazyRuntime PUBLIC ${CMAKE_DL_LIBS} Threads::Threads)
endif()

function(quorlin_lazy_libraries target group)
  if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    # The entry points are written for the x86-64 calling convention; elsewhere link directly.
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARGN} QuorlinLazyRuntime)
    return()
  endif()
  set(output "${CMAKE_CURRENT_BINARY_DIR}/lazy/${group}.c")
  add_custom_command(OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/lazy"
    COMMAND sh "${QUORLIN_LAZY_DIR}/lazy-stubs.sh" "${group}" "${output}" ${ARGN}
    DEPENDS "${QUORLIN_LAZY_DIR}/lazy-stubs.sh" ${ARGN}
    COMMENT "Lazily bound entry points for ${group}"
    VERBATIM)
  add_library(${target} STATIC "${output}")
  target_link_libraries(${target} PUBLIC QuorlinLazyRuntime)
endfunction()

function(quorlin_compile_only target)
  foreach(dependency IN LISTS ARGN)
    target_include_directories(${target} SYSTEM PRIVATE $<TARGET_PROPERTY:${dependency},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${dependency},INTERFACE_COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${dependency},INTERFACE_COMPILE_OPTIONS>)
  endforeach()
endfunction()
