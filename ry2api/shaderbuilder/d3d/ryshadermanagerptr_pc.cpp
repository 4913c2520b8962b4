// The engine's shader manager pointer, apart from the manager's code so that
// a program using only the uniform upload does not pull in the manager.

#include "ry2api/shaderbuilder/d3d/ryshadermanager_pc.h"

RyShaderManagerPC* ryShaderManager = nullptr;
