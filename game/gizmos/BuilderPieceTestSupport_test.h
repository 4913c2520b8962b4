#pragma once

// Gizmos as the level builder places them: each an instance of a template
// that carries the builder piece record of a name, found as play finds it.

#include "game/builder/BuilderPieces.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace gizmo_test {

class PlacedPieces {
public:
    // The gizmo becomes an instance of a fresh template whose piece has the name.
    BuilderPiece* Place(GizmoBase* gizmo, const char* pieceName)
    {
        auto& piece = pieces_.emplace_back(std::make_unique<BuilderPiece>());
        auto& templ = templates_.emplace_back(std::make_unique<TestGizmo>());
        std::snprintf(piece->name, sizeof piece->name, "%s", pieceName);
        piece->templateGizmo = templ.get();
        templ->builderPiece = piece.get();
        gizmo->templateGizmo = templ.get();
        return piece.get();
    }

private:
    std::vector<std::unique_ptr<BuilderPiece>> pieces_;
    std::vector<std::unique_ptr<TestGizmo>> templates_;
};

} // namespace gizmo_test
