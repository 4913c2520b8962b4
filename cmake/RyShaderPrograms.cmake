# ry_shader_programs(<target> <source>...)
#
# Compiles the programs each dialect source declares ("//! program <Name>
# <profile> <entry> [SYMBOL=value ...]" lines) at build time into constant
# data added to <target>. For a source <folder>/<stem>.<ext> under the project
# root, the header to include is "<folder>/<stem>_programs.h"; it declares
# `extern const uint32_t <Name>[];` for each program, the ARB program text in
# the form RyShaderProgramCreate and CreateVertexShader/CreatePixelShader take.
# Includes resolve from the source's folder, then the built-in shader folder.
# Sources are paths relative to the calling folder, or absolute.

# The compile tool, over the shader compiler (host_cg is defined later); its
# core is a library of its own for the tests and the benchmark.
add_library(shaderc STATIC ${PROJECT_SOURCE_DIR}/tools/shaderc/ShaderProgramSet.cpp)
target_include_directories(shaderc PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(shaderc PUBLIC host_cg)
add_executable(ry_shaderc ${PROJECT_SOURCE_DIR}/tools/shaderc/main.cpp)
target_link_libraries(ry_shaderc PRIVATE shaderc)

set(RY_SHADER_PROGRAMS_DIR ${PROJECT_BINARY_DIR}/shaderprograms)

function(ry_shader_programs target)
  foreach(source IN LISTS ARGN)
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    if(relative MATCHES "^\\.\\./")
      message(FATAL_ERROR "ry_shader_programs: ${source} lies outside the project")
    endif()
    get_filename_component(folder ${relative} DIRECTORY)
    get_filename_component(stem ${relative} NAME_WE)
    set(base ${RY_SHADER_PROGRAMS_DIR}/${folder}/${stem}_programs)
    set(include_as ${folder}/${stem}_programs.h)
    if(folder STREQUAL "")
      set(include_as ${stem}_programs.h)
    endif()
    add_custom_command(
      OUTPUT ${base}.cpp ${base}.h
      COMMAND ${CMAKE_COMMAND} -E make_directory ${RY_SHADER_PROGRAMS_DIR}/${folder}
      # The tool may be built with the sanitizers; the compiler front end
      # keeps process-wide tables until exit.
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
              $<TARGET_FILE:ry_shaderc> ${path} ${base}.h ${base}.cpp
              -I ${PROJECT_SOURCE_DIR}/ry2api/shaderbuilder/shaders
              -E VertexShaderSemantics.fx
              --include-as ${include_as} --name ${relative} --depfile ${base}.d
      DEPENDS ry_shaderc ${path}
      DEPFILE ${base}.d
      COMMENT "Compiling the shader programs of ${relative}"
      VERBATIM)
    target_sources(${target} PRIVATE ${base}.cpp ${base}.h)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${RY_SHADER_PROGRAMS_DIR})
  else()
    target_include_directories(${target} PUBLIC ${RY_SHADER_PROGRAMS_DIR})
  endif()
endfunction()
