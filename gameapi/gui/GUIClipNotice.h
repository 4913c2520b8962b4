#pragma once

// The framework's GUI clip notice (0x20001) a finishing clip sends: 0, -1 and
// the clip. The reader gives the clip back, null for a record of another kind.

struct FrameworkEventData;
struct FrameworkEventGUIData;
class GUIClip;

void GUIClip_FillNotice(FrameworkEventGUIData* data, GUIClip* clip);
GUIClip* GUIClip_FromNotice(const FrameworkEventData* event);
