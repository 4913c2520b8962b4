// The shader manager's creation at engine start-up.

#include "ry2api/ry3d/ryshadersystem.h"
#include "ry2api/shaderbuilder/d3d/ryshadergenerate_pc.h"

#include <new>

static_assert(sizeof(RyShaderManagerPC) <= RY_SHADER_MANAGER_BYTES, "the start-up block holds the manager");

void RyShaderManagerCreate(void* block, const char* source, uint32_t length)
{
    if (!block)
        return;
    RyShaderManagerPC* manager = new (block) RyShaderManagerPC();
    manager->objects = ryShaderTable.entries;
    for (int32_t i = 0; i < RY_SHADER_OBJECTS; ++i) {
        RyShaderObjectPC& o = ryShaderTable.entries[i];
        RyShaderObjectReset(&o);
        o.usedUniforms = nullptr;
        o.flags = 0;
    }
    manager->cursor = -1;
    manager->current = nullptr;
    // Slot 0 is never handed out: a material's id 0 means no shader.
    manager->objects[0].refCount = 1;
    RyShaderBuilderSetUp(manager, source, length);
    ryShaderManager = manager;
}
