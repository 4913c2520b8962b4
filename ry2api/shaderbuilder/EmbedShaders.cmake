# cmake -DOUT=<file.cpp> -DDIR=<folder> -P EmbedShaders.cmake
#
# Writes the built-in shader sources as byte arrays: the main source and the
# include files the builder registers by name before parsing, in that order.
set(includes
  deferredFilterCommon.hlsl
  deferredFilterShadows.hlsl
  deferredFilterLighting.hlsl
  fog.hlsl
  hdr.hlsl)

function(embed_bytes file var out)
  file(READ ${DIR}/${file} hex HEX)
  string(LENGTH "${hex}" n)
  math(EXPR bytes "${n} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${hex}")
  set(${out} "alignas(4) const char ${var}[] = {\n    ${body}0};\nconstexpr int32_t ${var}Length = ${bytes};\n" PARENT_SCOPE)
endfunction()

set(text "// Generated from ry2api/shaderbuilder/shaders; edit the sources there.\n")
string(APPEND text "#include \"ry2api/shaderbuilder/ShaderBuilderGen.h\"\n\nnamespace {\n")
embed_bytes(ubershader.fx kMain part)
string(APPEND text "${part}")
set(i 0)
foreach(f IN LISTS includes)
  embed_bytes(${f} kInclude${i} part)
  string(APPEND text "${part}")
  math(EXPR i "${i} + 1")
endforeach()
string(APPEND text "} // namespace\n\nconst RyEmbeddedShaderFile ryEmbeddedShaderIncludes[] = {\n")
set(i 0)
foreach(f IN LISTS includes)
  string(APPEND text "    {\"${f}\", kInclude${i}, kInclude${i}Length},\n")
  math(EXPR i "${i} + 1")
endforeach()
string(APPEND text "    {\"VertexShaderSemantics.fx\", nullptr, 1},\n};\n")
string(APPEND text "const int32_t ryEmbeddedShaderIncludeCount = sizeof ryEmbeddedShaderIncludes / sizeof ryEmbeddedShaderIncludes[0];\n")
string(APPEND text "const char* const RyEmbeddedShaderSource = kMain;\nconst int32_t RyEmbeddedShaderSourceLength = kMainLength;\n")
file(WRITE ${OUT}.tmp "${text}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
