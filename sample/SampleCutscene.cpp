/*
 * Turns the header's constants into one camera track and one actor track, serialised through
 * CutScene_WriteFile, and appends them with a script to the caller's list; the table text is
 * returned separately, for the caller to place in its own file.
 */
#include "sample/SampleCutscene.h"

#include "gameapi/cutscene/CutSceneWriter.h"

#include <cmath>

namespace sample {
namespace {

std::string Scene()
{
    CutSceneFileDesc desc;
    CutSceneCameraDesc camera;
    camera.name = "courtyard_pan";
    // At frame 1 the helper's t is 0 and at frame 181 it is 1, so the two keys hold exactly the
    // From and To points.
    for (float frame : {kCutsceneFirstFrame, kCutsceneLastFrame}) {
        CutSceneCameraKey key;
        key.frame = frame;
        SampleCutscene_CameraAt(frame, key.eye, key.target);
        camera.keys.push_back(key);
    }
    desc.cameras.push_back(camera);
    // The walker faces the way it walks (heading 0 looks down +z).
    const float heading = std::atan2(kCutsceneActorTo[0] - kCutsceneActorFrom[0], kCutsceneActorTo[2] - kCutsceneActorFrom[2]);
    CutSceneActorDesc walker;
    walker.name = kCutsceneActorName;
    for (float frame : {kCutsceneFirstFrame, kCutsceneLastFrame}) {
        CutSceneActorKey key;
        key.frame = frame;
        SampleCutscene_ActorAt(frame, key.position);
        // The walk runs from x 3 to x -3 at constant z, so atan2(-6, 0) gives -pi/2 at both keys.
        key.heading = heading;
        key.action = kCutsceneActorAction;
        walker.keys.push_back(key);
    }
    // Elements 12 to 14 take the position of the first key.
    for (int i = 0; i < 3; ++i)
        walker.matrix[12 + i] = kCutsceneActorFrom[i];
    desc.actors.push_back(walker);
    return CutScene_WriteFile(desc);
}

} // namespace

std::string SampleCutscene_Definitions()
{
    // The dir and file words repeat the folder and base name in kCourtyardCutscenePath, so a
    // rename must change both.
    return std::string("; the courtyard's opening, at its first start only\ncutscene_start\ndir courtyard\nfile ") +
           kCourtyardCutsceneName + "\nlevel courtyard\nlevel_intro\nplay_once\ncutscene_end\n";
}

void SampleCutscene_MemoryFiles(std::vector<SampleFile>* files)
{
    files->push_back({kCourtyardCutscenePath, Scene()});
    // The script keeps every default: the cutscene takes over the screen and the world is drawn.
    files->push_back({kCourtyardCutsceneScript, "; the courtyard's opening: a pan across the yard\n"});
}

} // namespace sample
