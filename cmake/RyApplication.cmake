# ry_application(<name> SOURCES <file>... [DEPS <target>...] [INFO_PLIST <file>] [RESOURCES <text>])
#
# The application as a bundle: <name>.app/Contents/{MacOS/<name>,Resources,Info.plist}
# under the build folder, the layout the foundation's bundle rules expect.
function(ry_application name)
  cmake_parse_arguments(ARG "" "INFO_PLIST;RESOURCES" "SOURCES;DEPS" ${ARGN})
  set(contents ${CMAKE_BINARY_DIR}/${name}.app/Contents)

  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  if(RY_TCMALLOC)
    # The allocator replaces malloc without being called by name, so keep it
    # past the linker's as-needed pruning.
    target_link_options(${name} PRIVATE LINKER:--no-as-needed)
    target_link_libraries(${name} PRIVATE PkgConfig::TCMALLOC)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${contents}/MacOS)

  file(MAKE_DIRECTORY ${contents}/Resources)
  # The bundle's resource file, named after the program.
  if(ARG_RESOURCES)
    ry_resource_file(${name}_resources ${ARG_RESOURCES} ${contents}/Resources/${name}.rsrc)
    add_dependencies(${name} ${name}_resources)
  endif()
  if(ARG_INFO_PLIST)
    set(RY_BUNDLE_EXECUTABLE ${name})
    configure_file(${ARG_INFO_PLIST} ${contents}/Info.plist @ONLY)
  endif()
endfunction()
