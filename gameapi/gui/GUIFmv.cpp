#include "gameapi/gui/GUIFmv.h"

#include "gameapi/gui/TreeParser.h"

GUIFmv::GUIFmv() : GUIDrawQuad("Fmv")
{
    for (float& channel : colour)
        channel = 127.0f;
}

GUIFmv::GUIFmv(const GUIFmv& other) : GUIDrawQuad(CopyShell{}, "Fmv")
{
    CopyFrom(other);
}

void GUIFmv::CopyFrom(const ISerialise& source)
{
    GUIDrawQuad::CopyFrom(source);
    const auto& other = static_cast<const GUIFmv&>(source);
    GUIAnimatedModel::CopyFrom(other);
    volume = other.volume;
    fmvScale[0] = other.fmvScale[0];
    fmvScale[1] = other.fmvScale[1];
    loop = other.loop;
    GUIFixedString_Assign(&filename, other.filename.Text());
    fmvPlayer = other.fmvPlayer;
}

void GUIFmv::RegisterProperties(ISerialiser* s)
{
    GUIDrawQuad::RegisterProperties(s);
    s->BeginGroup("Basic", 0);
    s->BeginGroup("3D Model", 1);
    GUIAnimatedModel::RegisterProperties(s);
    s->BeginGroup("Basic", 0);
    s->BeginGroup("FMV", 1);
    s->FileName("Filename", &filename);
    s->BeginGroup("Basic", 0);
    s->BeginGroup("FMV", 1);
    s->Bool("Loop", &loop);
    s->Float("Volume", &volume);
    s->Float("FMVScaleX", &fmvScale[0]);
    s->Float("FMVScaleY", &fmvScale[1]);
    if (s->mode == 1) {
        static const char* const kPlayers[] = {"1", "2", nullptr};
        s->Enum("FmvPlayer", &fmvPlayer, kPlayers);
    } else {
        s->Int("FmvPlayer", &fmvPlayer);
    }
    // Two players exist.
    if (fmvPlayer < 0 || fmvPlayer > 1)
        fmvPlayer = 0;
}

float* GUIFmv::PropertyTarget(int32_t property)
{
    if (property == 39)
        return &volume;
    if (property == 40 || property == 41)
        return &fmvScale[property - 40];
    return GUIDrawQuad::PropertyTarget(property);
}
