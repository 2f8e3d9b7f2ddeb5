# quorlin_package(NAME [DEPS targets...] [PRIVATE_DEPS targets...] [TEST_DEPS targets...]
#                 [SEPARATE_FILES files...])
#
# Every package is one static library built from all sources below its src/ folder, and one
# GoogleTest executable built from everything below tests/. Headers of a package are included as
# <PackageName/Folder/Header.h>; the include root is private to the package and handed on only
# through target_link_libraries, so a package sees exactly the packages it links.
#
# With QUORLIN_UNITY_BUILD (the test command turns it on) the library and the test executable
# compile their files in batches, one compiler run per batch; SEPARATE_FILES (relative to the
# package folder) are compiled on their own, for files whose file-local helpers share a name with
# another file's of the same target.
#
# With QUORLIN_PRECOMPILED_HEADERS each library and test executable parses the standard and Qt
# headers of cmake/pch/ once, not once per file.
set(QUORLIN_PCH_DIR "${CMAKE_CURRENT_LIST_DIR}/pch")

function(quorlin_unity_build target)
  if(QUORLIN_UNITY_BUILD)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUORLIN_UNITY_BATCH_SIZE})
    # GCC warns when a type of a file's anonymous namespace (a test fixture, say) is the base of a
    # class defined outside the main file, as in a header that several files include. In a batch
    # every file is outside the main file, yet each is still compiled exactly once.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
  endif()
endfunction()

function(quorlin_package NAME)
  cmake_parse_arguments(PKG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS;SEPARATE_FILES" ${ARGN})
  set(root "${CMAKE_CURRENT_SOURCE_DIR}")
  foreach(file IN LISTS PKG_SEPARATE_FILES)
    set_source_files_properties("${root}/${file}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
  set(include_root "${CMAKE_BINARY_DIR}/include/${NAME}")
  file(MAKE_DIRECTORY "${include_root}")
  if(NOT EXISTS "${include_root}/${NAME}")
    file(CREATE_LINK "${root}/src" "${include_root}/${NAME}" SYMBOLIC)
  endif()

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${root}/src/*.cpp" "${root}/src/*.qrc")
  if(sources)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS "${root}/src/*.h")
    add_library(${NAME} STATIC ${sources} ${headers})
    target_include_directories(${NAME} PUBLIC "${include_root}" PRIVATE "${root}/src")
    target_link_libraries(${NAME} PUBLIC ${PKG_DEPS} PRIVATE ${PKG_PRIVATE_DEPS})
    quorlin_unity_build(${NAME})
    if(QUORLIN_PRECOMPILED_HEADERS)
      target_precompile_headers(${NAME} PRIVATE "${QUORLIN_PCH_DIR}/QuorlinPrecompiled.h")
    endif()
  else()
    # A package with no sources yet still offers its (empty) include root.
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE "${include_root}")
    target_link_libraries(${NAME} INTERFACE ${PKG_DEPS})
  endif()

  if(QUORLIN_BUILD_TESTS)
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS "${root}/tests/*.cpp" "${root}/tests/*.h")
    if(test_sources)
      add_executable(${NAME}Tests ${test_sources})
      target_include_directories(${NAME}Tests PRIVATE "${root}/tests" "${root}/src")
      target_link_libraries(${NAME}Tests PRIVATE ${NAME} ${PKG_TEST_DEPS} QuorlinTestSupport)
      # Programs whose package uses the core package start each case on empty settings.
      if(NAME STREQUAL "QuorlinCore" OR "QuorlinCore" IN_LIST PKG_DEPS OR "QuorlinCore" IN_LIST PKG_PRIVATE_DEPS)
        target_link_libraries(${NAME}Tests PRIVATE QuorlinCoreTestSupport)
      endif()
      quorlin_unity_build(${NAME}Tests)
      if(QUORLIN_PRECOMPILED_HEADERS)
        target_precompile_headers(${NAME}Tests PRIVATE "${QUORLIN_PCH_DIR}/QuorlinTestPrecompiled.h")
      endif()
      # ctest lists a test executable's cases when it runs, not after each link: the build never
      # starts a sanitized test program (seconds each on a busy machine, and a listing that ran
      # past its time limit failed the build); the test command lists the cases itself.
      gtest_discover_tests(${NAME}Tests
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 120
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    endif()
  endif()
endfunction()
