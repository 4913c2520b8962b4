#include "game/gizmos/MixerPermLoad.h"

#include "game/actions/PotionEffects.h"
#include "game/basics/PermBuffer.h"
#include "game/gizmos/GizmoPotionTable.h"

// No drawing here takes a 3-D font of the mixer's, so none is loaded.
void Mixer_InitFont3D() {}

void Mixer_InitPotionTable()
{
    GizmoInterfaceMixer_InitPotionTable("stuff\\potions.txt", Potion_ClassifyType, PermBuffer_Cursor(), PermBuffer_End());
}
