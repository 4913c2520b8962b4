#pragma once

// Instancing: a copy of a placed object under a new name, with a scene node
// of its own and the animation the original plays, and, for hierarchical
// classes, copies of every object attached below the original's node.

#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/scene/SceneNode.h"

#include <cstdint>

// Class flag of classes whose attached children are instanced with them.
constexpr uint32_t kClassHierarchical = 0x8;

// Copies the source (a placeable of its class) in the context: from the
// template (the class's creation parameters) when given, else as a clone
// (creation flag 4). The copy holds the owner word, is named
// "<source name>_INST<n>" (n counts every instance made) and, when the
// source has a scene node, gets a new node under the parent node (the level
// root when null; with a parent the node takes the source node's local
// matrix). Null when the copy cannot be made; a copy that cannot take its
// node or animation is still returned.
void* Placeable_CreateInstance(const EdFoundObject* root, const EdFoundObject* source,
                               const EdCreationContext* context, uint32_t owner, SceneNode* parent,
                               const void* templateParameters);
// The source as its own root, under no parent.
void* Placeable_Instance(const EdFoundObject* source, const EdCreationContext* context, uint32_t owner,
                         const void* templateParameters);
