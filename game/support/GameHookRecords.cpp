/*
 * Defines the shared gizmo and spell records, initially zeroed with null callbacks.
 */
#include "game/support/GameHookRecords.h"

MagicGizmoRecord gConstructionRecordA;
MagicGizmoRecord gSpellLetterRecordB;
MagicGizmoRecord gMagicTargetRecordC;
SpellInterfaceRecord gSpellInterface;
