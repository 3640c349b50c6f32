#pragma once
// Hands the graphics device from thread to thread. An OpenGL context is current on one
// thread at a time, so when the editor's listener runs beside the render loop both take
// the frame lock and, holding it, take their turn with the device. The display side
// supplies it when a listener thread shares the device; otherwise there is none.
class ITQDeviceTurn {
public:
    virtual ~ITQDeviceTurn() = default;
    // The device's context becomes current on the calling thread.
    virtual void Acquire() = 0;
    // The calling thread gives the context back; no thread has it until the next Acquire.
    virtual void Release() = 0;
};
