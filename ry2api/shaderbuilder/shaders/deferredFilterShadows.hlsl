// Stand-in for the built-in deferredFilterShadows include.
#include "DeferredFilterCommon.hlsl"
