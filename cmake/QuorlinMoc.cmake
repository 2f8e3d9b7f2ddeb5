# moc reads every header a scanned header includes, in every include folder it is given, and
# CMake gives it the compiler's own folders too: each moc run parsed much of the standard library
# behind the Qt headers, about 0.9 of its 1.2 CPU seconds per header here, over 330 headers in a
# cold build. Our classes' meta-objects do not depend on those headers (the output is the same
# byte for byte without them), so the targets' moc runs through a wrapper that leaves those folders
# out. Call quorlin_moc_without_system_headers() once every target exists.
function(quorlin_moc_without_system_headers)
  get_target_property(real_moc Qt6::moc IMPORTED_LOCATION)
  if(NOT real_moc)
    return()
  endif()
  set(patterns "")
  foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    if(dir MATCHES "[][*?|'\"$`\\ ]")
      message(STATUS "moc keeps the compiler's include folders (unusual folder name: ${dir})")
      return()
    endif()
    list(APPEND patterns "-I${dir}")
  endforeach()
  if(NOT patterns)
    return()
  endif()
  list(JOIN patterns "|" QUORLIN_MOC_SKIPPED)
  set(QUORLIN_REAL_MOC "${real_moc}")
  set(wrapper "${CMAKE_BINARY_DIR}/quorlin-moc")
  configure_file("${CMAKE_CURRENT_FUNCTION_LIST_DIR}/quorlin-moc.in" "${wrapper}"
    @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

  set(pending "${CMAKE_SOURCE_DIR}")
  while(pending)
    list(POP_FRONT pending dir)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
      endif()
    endforeach()
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND pending ${subdirs})
  endwhile()
endfunction()
