#include "Tevra/Source/DirectInput/TvrVirtualDevices.h"

#include "platform/foundation/system/Pending.h"

namespace Tevra {

void LoadVirtualDeviceDefinitions()
{
    PENDING("LoadVirtualDeviceDefinitions");
}

void VisitVirtualDevices(bool, VirtualDeviceVisitor, void*)
{
    PENDING("VisitVirtualDevices");
}

bool IsVirtualDeviceAttached(const GUID&)
{
    PENDING("IsVirtualDeviceAttached");
    return false;
}

TvrDirectInputDevice* CreateVirtualDevice(const GUID&)
{
    PENDING("CreateVirtualDevice");
    return nullptr;
}

HRESULT ConfigureVirtualDevices(DWORD, void*, void*)
{
    PENDING("ConfigureVirtualDevices");
    return E_NOTIMPL;
}

HRESULT EnumDevicesBySemanticsA(const char*, DIACTIONFORMATA*, LPDIENUMDEVICESBYSEMANTICSCBA, void*, DWORD)
{
    PENDING("EnumDevicesBySemanticsA");
    return E_NOTIMPL;
}

} // namespace Tevra
