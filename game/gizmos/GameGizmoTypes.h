/*
 * One list of rows feeds two expansions, so the declarations and the table cannot drift apart.
 * This header turns each row into a prototype, and GameGizmoTypes.cpp turns the same row into a
 * table entry and adds the null pair that ends the table. GameGizmoTypes_Register then hands that
 * table to RegisterGizmoTypes. A row's place is part of its meaning: adding, removing or moving
 * one shifts the position of the rows after it. The socket lookup at the end stands apart from the
 * table.
 */
#pragma once

// The game's table of gizmo types: 43 rows in registry order, each with its
// registration routine and optional table name. The routines of types whose
// modules live elsewhere are declared here until those modules are built.

#include "game/gizmos/GizmoTypes.h"

// (routine, table name) in registry order.
#define GAME_GIZMO_TYPES(X)                                                                                  \
    X(GizObstacle_Register, nullptr)                                                                         \
    X(Blowup_Register, nullptr)                                                                              \
    X(GizSpellIt_Register, nullptr)                                                                          \
    X(Magic_Register, nullptr)                                                                               \
    X(GizLocomote_Register, nullptr)                                                                         \
    X(ComplexGizmo_Register, nullptr)                                                                        \
    X(GizItem_Register, "GizItems")                                                                          \
    X(Mixer_Register, "Potion")                                                                              \
    X(Plug_Register, nullptr)                                                                                \
    X(Tube_Register, nullptr)                                                                                \
    X(Painting_Register, nullptr)                                                                            \
    X(GizCutscene_Register, nullptr)                                                                         \
    X(Ladder_Register, nullptr)                                                                              \
    X(Lift_Register, nullptr)                                                                                \
    X(GizSwitch_Register, nullptr)                                                                           \
    X(Platform_Register, nullptr)                                                                            \
    X(GizmoPickup_Register, nullptr)                                                                         \
    X(PullChain_Register, nullptr)                                                                           \
    X(LightBeam_Register, nullptr)                                                                           \
    X(Grapple_Register, nullptr)                                                                             \
    X(Ledge_Register, nullptr)                                                                               \
    X(SecurityDoor_Register, nullptr)                                                                        \
    X(MiniCut_Register, nullptr)                                                                             \
    X(GizTurret_Register, nullptr)                                                                           \
    X(GizTimer_Register, nullptr)                                                                            \
    X(GizRandom_Register, nullptr)                                                                           \
    X(RySpecial_Register, nullptr)                                                                           \
    X(Door_Register, nullptr)                                                                                \
    X(GizDig_Register, nullptr)                                                                              \
    X(GizPuzzle_Register, nullptr)                                                                           \
    X(MessageGizmo_Register, nullptr)                                                                        \
    X(PushBlocks_Register, "Pushblocks")                                                                     \
    X(ShadowEditor_Register, nullptr)                                                                        \
    X(Portal_Register, nullptr)                                                                              \
    X(GizFlock_Register, nullptr)                                                                            \
    X(GizHack_Register, nullptr)                                                                             \
    X(DevAduz_Register, nullptr)                                                                             \
    X(Signal_Register, "Moonlight (Signal)")                                                                 \
    X(HatMachine_Register, "Wardrobe (HatMachine)")                                                          \
    X(Techno_Register, "BrannockLock (Techno)")                                                              \
    X(Teleport_Register, "Small Access (Teleport)")                                                          \
    X(Socket_Register, nullptr)                                                                              \
    X(GizmoGroup_Register, nullptr)

// Makes one prototype from a row and drops the table name: X(Door_Register, nullptr) becomes void
// Door_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor). The semicolon has to be
// inside the macro because the list puts nothing between its rows; the comma in the table's macro
// is there for the same reason. A routine defined with other parameters would be a separate
// overload: the code would still compile, but the table would refer to a function that has no
// definition, and linking would fail.
#define GAME_GIZMO_DECLARE(routine, tableName) void routine(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
// Expands at global scope, so the routines have to be defined outside any namespace too. Each name
// is used as written, here as a declaration and in the table as a function address, so renaming a
// routine means changing its row as well. The macro is undefined right after, which keeps the
// helper's name out of the files that include this header.
GAME_GIZMO_TYPES(GAME_GIZMO_DECLARE)
#undef GAME_GIZMO_DECLARE

// The zero-terminated table, for RegisterGizmoTypes.
const GizmoTypeTableRow* GameGizmoTypes_Table();
// Registers the game's types from the permanent buffer (once).
void GameGizmoTypes_Register(uint32_t errorTextSize);

// Forward declarations are enough here, since the lookup below only passes pointers; code that
// looks inside either type needs its full definition.
class GizmoBase;
struct WorldInfo;
// The level's socket whose linked object is the gizmo; null without level or socket manager.
GizmoBase* GizmoSocket_FindByObject(WorldInfo* level, GizmoBase* object);
