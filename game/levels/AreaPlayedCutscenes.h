#pragma once

// The cutscenes an area has played during its current visit.

struct AreaRecord;
struct CutsceneDef;

// A node of an area's list of the cutscenes played during its current visit.
struct AreaPlayedCutscene {
    AreaPlayedCutscene* next;
    void* unused;
    const CutsceneDef* definition;
};
bool Area_HasPlayedCutscene(const AreaRecord* area, const CutsceneDef* def);
void Area_AddPlayedCutscene(AreaRecord* area, const CutsceneDef* def);
// Frees the area's list: its visit has ended.
void Area_ForgetPlayedCutscenes(AreaRecord* area);
