# Writes the link graph of the project's own libraries to library-graph.txt in the build
# folder, one "library source-folder: dependency dependency ..." line each, for the structure
# check (scripts/check-structure) that keeps the graph free of cycles and the includes
# inside it.

# Called by pallomir_library for every library it makes.
function(pallomir_record_library name)
  set_property(GLOBAL APPEND PROPERTY PALLOMIR_LIBRARIES ${name})
endfunction()

function(pallomir_write_library_graph)
  get_property(libraries GLOBAL PROPERTY PALLOMIR_LIBRARIES)
  list(SORT libraries)
  set(lines "")
  foreach(library ${libraries})
    get_target_property(links ${library} LINK_LIBRARIES)
    get_target_property(interface ${library} INTERFACE_LINK_LIBRARIES)
    set(deps "")
    foreach(link ${links} ${interface})
      # $<LINK_ONLY:x> wraps private dependencies in the interface list.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link IN_LIST libraries AND NOT link IN_LIST deps)
        list(APPEND deps ${link})
      endif()
    endforeach()
    list(SORT deps)
    list(JOIN deps " " deps_text)
    get_target_property(folder ${library} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
    string(APPEND lines "${library} ${folder}: ${deps_text}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/library-graph.txt "${lines}")
endfunction()
