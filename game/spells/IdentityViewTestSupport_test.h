#pragma once

// The current view's camera for one test: it projects by the identity, so a
// world point's screen position is its x and y.

#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"

struct IdentityView {
    IdentityView()
    {
        RyMtxSetIdentity(view.world);
        RyMtxSetIdentity(view.viewProj);
        kept = GameFramework_GetViewCamera(nullptr, 0);
        GameFramework_SetViewCamera(nullptr, &view, 0, 0);
    }
    ~IdentityView() { GameFramework_SetViewCamera(nullptr, kept, 0, 0); }
    IdentityView(const IdentityView&) = delete;
    IdentityView& operator=(const IdentityView&) = delete;
    // No view at all until the scope ends.
    void Remove() { GameFramework_SetViewCamera(nullptr, nullptr, 0, 0); }

    RYCAMERA view{};
    RYCAMERA* kept = nullptr;
};
