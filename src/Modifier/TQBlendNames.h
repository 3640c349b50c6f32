#pragma once
// The blend-name tables the effect modifiers offer. The short table serves the directional
// and convolution blurs (and scene materials); the plasma shows the long names the overlay
// uses. Keys are the device's blend and blend-operation numbers.
#include "Data/CTQEnum.h"

// Source and destination blend from "Zero" (1) to "Inv Blend Factor" (15), operations from
// "Add" (1) to "Maximum" (5); selects source "Src Alpha", destination "Inv Src Alpha", "Add".
void TQFillBlendEnums(Tolvark::Data::CTQEnum& srcBlend, Tolvark::Data::CTQEnum& destBlend,
                      Tolvark::Data::CTQEnum& blendOp);
// Source and destination blend with the long names ("Source Alpha", ...), the selection as above.
void TQFillLongBlendFactors(Tolvark::Data::CTQEnum& srcBlend, Tolvark::Data::CTQEnum& destBlend);
// The same keys with the long names ("Source Alpha", "Reverse Sub", ...), same selection.
void TQFillLongBlendEnums(Tolvark::Data::CTQEnum& srcBlend, Tolvark::Data::CTQEnum& destBlend,
                          Tolvark::Data::CTQEnum& blendOp);
