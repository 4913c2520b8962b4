#pragma once

// Look mixing on a character definition: a donor's material mapping and
// attachment of a point.

#include <cstdint>

struct CharAttachment;
struct CharDefinition;
struct CharMaterialMapping;

// A definition's mapping of an attachment point (null none), its material
// tables built; a definition's attachment of a point (null none).
const CharMaterialMapping* CharDef_MaterialMapping(const CharDefinition* definition, int32_t point);
const CharAttachment* CharDef_AttachmentAt(const CharDefinition* definition, int32_t point);
