#pragma once
// The engine core's graphics context, handed between the render loop and the listener
// thread. Does nothing while no engine runs.
#include "protocol/ITQDeviceTurn.h"

class CTQCoreDeviceTurn : public Tolvark::Common::ITQDeviceTurn {
public:
    void Acquire() override;
    void Release() override;
};
