#pragma once
// The render targets currently being drawn into, innermost on top; the Core's back buffer
// is the implicit bottom. Pushing makes a target current; popping makes the new top current
// again, or the back buffer when the stack is empty, without clearing what was drawn there.
namespace quarn {

class RenderTarget;

// Pushes the target and makes it current, cleared in its colour when `clear` is set.
// Throws like RenderTarget::SetAsCurrent (and pushes nothing) when it is uncreated.
void TQPushRenderTarget(RenderTarget* target, bool clear = true);
// Pops the top target; an empty stack is left alone.
void TQPopRenderTarget();
// The top of the stack, or null when only the back buffer is there.
RenderTarget* TQGetTopRenderTarget();
// Takes a target that is going away out of the stack, wherever it lies.
void TQForgetRenderTarget(RenderTarget* target);

} // namespace quarn
