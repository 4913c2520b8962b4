// A recording stand-in for the shader manager.

#include "ry2api/ry3d/RyRenderCoreSupport_test.h"

namespace ry::test {
ShaderDoubleLog& ShaderDouble()
{
    static ShaderDoubleLog log;
    return log;
}
} // namespace ry::test

RyShaderEntry* RyShaderRequest(RyShaderTable* table, const RYMTLDESC*, RYMTL*, uint32_t flags)
{
    ry::test::ShaderDoubleLog& log = ry::test::ShaderDouble();
    ++log.requests;
    log.lastFlags = flags;
    log.flags.push_back(flags);
    // The id handed out is also the slot in the table, and nextId moves on after a success: a
    // start of 5 gives entries 5, 6, 7. With nextId at zero, below it or past RY_SHADER_MAX_ID the
    // caller gets null, yet the request is still counted and its flags are logged.
    if (log.nextId <= 0 || log.nextId > RY_SHADER_MAX_ID) return nullptr;
    RyShaderEntry& e = table->entries[log.nextId];
    e.id = log.nextId++;
    ++e.refs;
    return &e;
}

bool RyShaderHasSemantic(const RyShaderEntry*, uint32_t semantic)
{
    return semantic == RY_SEMANTIC_MTXENVROTATION && ry::test::ShaderDouble().envRotation;
}
