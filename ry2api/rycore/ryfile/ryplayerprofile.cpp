#include "ry2api/rycore/ryfile/ryplayerprofile.h"

#include "ry2api/rycore/rymemorymanager.h"

#include <new>

RyPlayerProfileSystem::RyPlayerProfileManager* RyPlayerProfileManagerInstance;

void* RyPlayerProfileSystem::RyPlayerProfileManager::operator new(std::size_t size) noexcept
{
    RyMemInit();
    return RyMemAlloc(0, static_cast<uint32_t>(size), alignof(RyPlayerProfileManager), "RyPlayerProfileManager");
}

void RyPlayerProfileSystem::RyPlayerProfileManager::operator delete(void* object)
{
    RyMemFree(0, object);
}

void RyPlayerProfileManagerCreate()
{
    RyPlayerProfileManagerInstance = new RyPlayerProfileSystem::RyPlayerProfileManager();
}
