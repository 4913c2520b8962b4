// Stand-in for the built-in deferredFilterLighting include.
#include "DeferredFilterShadows.hlsl"
