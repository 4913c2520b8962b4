/*
 * Declares the Direct3D 9 factory as callers see it and the class that implements it. Callers
 * start at Direct3DCreate9, which returns an IDirect3D9 with one reference to be given back
 * through Release. They query adapter 0 for modes, formats and capabilities, then call
 * CreateDevice, which leads to TvrCreateDevice with the factory as the device's owner.
 * TvrDirect3D9 joins the reference count of TvrDirect3DObject to the published interface.
 */
#pragma once

#include "Tevra/Source/Direct3D/TvrDirect3DObject.h"

// Used here through pointers alone, so the full definition is not needed.
struct D3DPRESENT_PARAMETERS;

namespace Tevra {

// The published factory interface. Slots 2-4 follow Pellum::IUnknown
// (AddRef, Release, QueryInterface); the published methods follow.
class IDirect3D9 : public Pellum::IUnknown {
public:
    // Callers reach these methods by their position in the virtual table, so inserting, removing
    // or reordering one breaks code built against the published layout.
    virtual HRESULT RegisterSoftwareDevice(void* initializeFunction) = 0;
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
    virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
    // The mode index counts from 0 within the modes that match the format, so pass the same format
    // here and to GetAdapterModeCount. The index 0xFFFFFFFF gives the current mode, whatever the
    // format.
    virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) = 0;
    virtual HRESULT CheckDeviceType(UINT adapter, DWORD deviceType, D3DFORMAT adapterFormat,
                                    D3DFORMAT backBufferFormat, BOOL windowed) = 0;
    virtual HRESULT CheckDeviceFormat(UINT adapter, DWORD deviceType, D3DFORMAT adapterFormat, DWORD usage,
                                      DWORD resourceType, D3DFORMAT checkFormat) = 0;
    virtual HRESULT CheckDeviceMultiSampleType(UINT adapter, DWORD deviceType, D3DFORMAT surfaceFormat,
                                               BOOL windowed, DWORD multiSampleType, DWORD* qualityLevels) = 0;
    virtual HRESULT CheckDepthStencilMatch(UINT adapter, DWORD deviceType, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) = 0;
    virtual HRESULT CheckDeviceFormatConversion(UINT adapter, DWORD deviceType, D3DFORMAT sourceFormat,
                                                D3DFORMAT targetFormat) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, DWORD deviceType, D3DCAPS9* caps) = 0;
    virtual HANDLE GetAdapterMonitor(UINT adapter) = 0;
    virtual HRESULT CreateDevice(UINT adapter, DWORD deviceType, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) = 0;
};

// Compared by value in QueryInterface, which accepts this identifier and no other.
extern const IID IID_IDirect3D9;

// Create it on the heap and hold it by references, as Direct3DCreate9 does; a fresh object has
// none until AddRef is called.
class TvrDirect3D9 : public TvrDirect3DObject, public IDirect3D9 {
public:
    TvrDirect3D9() = default;
    ~TvrDirect3D9() override = default;

    // A method inherited from one base does not override the other base's virtual, so these
    // forwards are what tie the interface's AddRef and Release to the single count in
    // TvrDirect3DObject.
    ULONG AddRef() override { return TvrDirect3DObject::AddRef(); }
    ULONG Release() override { return TvrDirect3DObject::Release(); }
    HRESULT QueryInterface(REFIID iid, void** out) override;

    HRESULT RegisterSoftwareDevice(void* initializeFunction) override;
    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* out) override;
    HRESULT CheckDeviceType(UINT adapter, DWORD deviceType, D3DFORMAT adapterFormat, D3DFORMAT backBufferFormat,
                            BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, DWORD deviceType, D3DFORMAT adapterFormat, DWORD usage,
                              DWORD resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, DWORD deviceType, D3DFORMAT surfaceFormat, BOOL windowed,
                                       DWORD multiSampleType, DWORD* qualityLevels) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, DWORD deviceType, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override;
    HRESULT CheckDeviceFormatConversion(UINT adapter, DWORD deviceType, D3DFORMAT sourceFormat,
                                        D3DFORMAT targetFormat) override;
    // Settings are read on each call, so two calls on one factory can differ if a setting changed
    // in between.
    HRESULT GetDeviceCaps(UINT adapter, DWORD deviceType, D3DCAPS9* caps) override;
    HANDLE GetAdapterMonitor(UINT adapter) override;
    HRESULT CreateDevice(UINT adapter, DWORD deviceType, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override;
};

// Creates the device for CreateDevice: allocates it with the factory as its
// owner, adds one reference, initialises it and stores its interface part
// whatever the initialisation answered.
HRESULT TvrCreateDevice(TvrDirect3D9* owner, UINT adapter, DWORD deviceType, HWND focusWindow,
                        DWORD behaviorFlags, D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device);

} // namespace Tevra

// The factory entry point: SDK version 32 only, else null.
Tevra::IDirect3D9* Direct3DCreate9(UINT sdkVersion);
