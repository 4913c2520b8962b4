// Stand-in for the built-in deferredFilterCommon include.
#include "VertexShaderSemantics.fx"
