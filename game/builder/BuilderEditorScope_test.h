#pragma once

// A builder editor in use under the given builder mode word, for tests of the
// game's systems that ask the builder about its players; the editor and the
// mode word before it come back when it goes.

#include "game/builder/BuilderEditor.h"
#include "game/characters/CharacterPool.h"

#include <memory>

namespace game::test {

struct BuilderEditorScope {
    explicit BuilderEditorScope(int32_t mode)
    {
        theBuilderEditor = editor.get();
        gBuilderMode = mode;
    }
    ~BuilderEditorScope()
    {
        theBuilderEditor = savedEditor;
        gBuilderMode = savedMode;
    }
    BuilderEditorScope(const BuilderEditorScope&) = delete;
    BuilderEditorScope& operator=(const BuilderEditorScope&) = delete;

    std::unique_ptr<BuilderEditor> editor = std::make_unique<BuilderEditor>();
    BuilderEditor* const savedEditor = theBuilderEditor;
    const int32_t savedMode = gBuilderMode;
};

} // namespace game::test
