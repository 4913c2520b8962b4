/*
 * Answers event and occlusion queries with OpenGL sync and query objects. Issue marks the work on
 * the GPU, and GetData polls for the outcome without waiting, returning D3D_S_FALSE while it is
 * pending. The type given at construction picks the branch in both methods; any other type gets no
 * GL object and is refused with D3DERR_INVALIDCALL.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DQuery9.h"

#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "platform/foundation/system/OpenGLHooks.h"

#include <cstring>

namespace Tevra {

bool TvrDirect3DQuery9::IsQueryTypeSupported(D3DQUERYTYPE type)
{
    if (type == D3DQUERYTYPE_EVENT)
        return GLIsExtensionSupported("GL_ARB_sync");
    if (type == D3DQUERYTYPE_OCCLUSION)
        return GLIsExtensionSupported("GL_ARB_occlusion_query");
    return false;
}

TvrDirect3DQuery9::TvrDirect3DQuery9(TvrDirect3DDevice* device, D3DQUERYTYPE type) : device_(device), type_(type)
{
    // An event's sync object is made when the event is set.
    if (type_ == D3DQUERYTYPE_OCCLUSION) {
        GLCalls().GenQueries(1, &name_);
        CheckGLError();
    }
}

TvrDirect3DQuery9::~TvrDirect3DQuery9()
{
    if (name_) {
        GLCalls().DeleteQueries(1, &name_);
        CheckGLError();
    }
    if (fence_) {
        GLCalls().DeleteSync(fence_);
        CheckGLError();
    }
}

HRESULT TvrDirect3DQuery9::GetDevice(IDirect3DDevice9** device)
{
    return TvrResourceGetDevice(device_.Get(), device);
}

DWORD TvrDirect3DQuery9::GetDataSize()
{
    return type_ == D3DQUERYTYPE_EVENT || type_ == D3DQUERYTYPE_OCCLUSION ? 4 : 0;
}

HRESULT TvrDirect3DQuery9::Issue(DWORD flags)
{
    if (type_ == D3DQUERYTYPE_EVENT && flags == D3DISSUE_END) {
        // Each END makes a new sync object, so the previous one is deleted first or it would leak.
        if (fence_) {
            GLCalls().DeleteSync(fence_);
            CheckGLError();
        }
        fence_ = GLCalls().FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        CheckGLError();
        // Without the flush the fence could stay in an unsent command buffer, and polling its
        // status might never see it signalled.
        GLCalls().Flush();
        CheckGLError();
        return D3D_OK;
    }
    if (type_ == D3DQUERYTYPE_OCCLUSION && (flags == D3DISSUE_BEGIN || flags == D3DISSUE_END)) {
        if (flags == D3DISSUE_BEGIN)
            GLCalls().BeginQuery(GL_SAMPLES_PASSED, name_);
        else
            GLCalls().EndQuery(GL_SAMPLES_PASSED);
        CheckGLError();
        return D3D_OK;
    }
    // Flags must match exactly: an event takes END alone, and 3 (BEGIN and END together) is
    // refused for both types.
    return D3DERR_INVALIDCALL;
}

HRESULT TvrDirect3DQuery9::GetData(void* data, DWORD size, DWORD)
{
    if (type_ == D3DQUERYTYPE_EVENT) {
        // An event never set counts as finished, as an unset fence does.
        bool finished = true;
        if (fence_) {
            GLint status = GL_SIGNALED;
            GLCalls().GetSynciv(fence_, GL_SYNC_STATUS, 1, nullptr, &status);
            CheckGLError();
            finished = status == GL_SIGNALED;
        }
        // A buffer too small for the 32-bit answer is not written.
        if (data && size >= sizeof(BOOL)) {
            const BOOL value = finished ? 1 : 0;
            std::memcpy(data, &value, sizeof(value));
        }
        return finished ? D3D_OK : D3D_S_FALSE;
    }
    if (type_ == D3DQUERYTYPE_OCCLUSION) {
        GLint available = 1;
        GLCalls().GetQueryObjectiv(name_, GL_QUERY_RESULT_AVAILABLE, &available);
        CheckGLError();
        // The count is read only once it is available, because asking for GL_QUERY_RESULT earlier
        // would block until the GPU is done. With a null or short buffer the caller still learns
        // the status from the return value.
        if (size != 0 && available && data && size > 3) {
            GLint samples = 0;
            GLCalls().GetQueryObjectiv(name_, GL_QUERY_RESULT, &samples);
            CheckGLError();
            std::memcpy(data, &samples, sizeof(samples));
        }
        return available ? D3D_OK : D3D_S_FALSE;
    }
    return D3DERR_INVALIDCALL;
}

} // namespace Tevra
