#pragma once
// Where an effect puts its result: its output target, else the top of the render-target
// stack, else the back buffer.
namespace quarn {

class RenderTarget;

// Makes the destination current; only an output target of the effect's own is cleared, and
// only when asked.
void TQMakeEffectOutputCurrent(RenderTarget* output, bool clearOutput);
// The size of what TQMakeEffectOutputCurrent would make current.
void TQEffectOutputSize(RenderTarget* output, unsigned& width, unsigned& height);
// Stage 0 draws the texture times the vertex colour, in colour and in alpha: how every
// effect's fixed-function quads blend their picture.
void TQModulateTextureByDiffuse();

} // namespace quarn
