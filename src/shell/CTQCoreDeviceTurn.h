#pragma once
// The engine core's graphics context, handed between the render loop and the listener
// thread. Does nothing while no engine runs.
#include "shell/ITQDeviceTurn.h"

class CTQCoreDeviceTurn : public ITQDeviceTurn {
public:
    void Acquire() override;
    void Release() override;
};
