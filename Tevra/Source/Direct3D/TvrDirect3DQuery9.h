#pragma once

#include "Tevra/Source/Direct3D/GLDispatch.h"
#include "Tevra/Source/Direct3D/TvrDirect3DObject.h"

#include <cstdint>

typedef DWORD D3DQUERYTYPE;
enum : DWORD {
    D3DQUERYTYPE_EVENT = 8,
    D3DQUERYTYPE_OCCLUSION = 9,
};
enum : DWORD {
    D3DISSUE_END = 1,
    D3DISSUE_BEGIN = 2,
};
enum : DWORD {
    D3DGETDATA_FLUSH = 1,
};
constexpr LONG D3D_S_FALSE = 1;

namespace Tevra {

class IDirect3DQuery9 : public Pellum::IUnknown {
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual D3DQUERYTYPE GetType() = 0;
    virtual DWORD GetDataSize() = 0;
    virtual HRESULT Issue(DWORD flags) = 0;
    virtual HRESULT GetData(void* data, DWORD size, DWORD flags) = 0;
};

// An event query on an OpenGL sync object, or an occlusion query on an
// OpenGL query object counting samples passed.
class TvrDirect3DQuery9 : public IDirect3DQuery9 {
public:
    // Events need "GL_ARB_sync", occlusion "GL_ARB_occlusion_query".
    static bool IsQueryTypeSupported(D3DQUERYTYPE type);

    TvrDirect3DQuery9(TvrDirect3DDevice* device, D3DQUERYTYPE type);
    ~TvrDirect3DQuery9() override;

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DQUERYTYPE GetType() override { return type_; }
    DWORD GetDataSize() override;
    HRESULT Issue(DWORD flags) override;
    HRESULT GetData(void* data, DWORD size, DWORD flags) override;

    GLuint GetGLName() const { return name_; }

private:
    TvrDeviceReference device_;
    D3DQUERYTYPE type_;
    GLuint name_ = 0;       // occlusion query object
    GLsync fence_ = nullptr; // the last event set, null before the first
};

} // namespace Tevra
