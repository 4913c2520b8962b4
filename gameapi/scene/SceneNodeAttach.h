#pragma once

// Attaching a scene node to a placed object by description, and the name a
// node takes from its target and the target's parents.

#include "gameapi/scene/SceneNode.h"

// 1 when attached, detached or already attached as described; 0 when the
// target cannot take the node (no class or object detaches it).
int32_t SceneNode_Attach(SceneNode* node, const SceneNodeTarget* attachment);
// Attaches and names the node "SceneNode.<parents#...#target>" and tells the
// framework's listeners; 0 when the target is unnamed or refuses the node.
int32_t SceneNode_UpdateName(SceneNode* node, const SceneNodeTarget* attachment);
