/*
 * Holds one stack for the whole program and keeps the Core's current target in line with its top.
 * A push makes the target current before recording it, and a pop rebinds whatever lies below.
 */
#include "engine/resources/RenderTargetStack.h"

#include "Data/CTQStack.h"
#include "engine/core/Core.h"
#include "engine/resources/RenderTarget.h"

namespace quarn {

namespace {

Tolvark::Data::CTQStack<RenderTarget*>& Stack()
{
    static Tolvark::Data::CTQStack<RenderTarget*> stack;
    return stack;
}

void MakeTopCurrent()
{
    auto& stack = Stack();
    if (!stack.IsEmpty()) {
        stack.Top()->SetAsCurrent(false);
        return;
    }
    Core& core = Core::Instance();
    if (core.IsInitialised()) core.TQSetRenderTarget(core.GetBackBufferTarget(), false);
}

} // namespace

void TQPushRenderTarget(RenderTarget* target, bool clear)
{
    if (!target) return;
    target->SetAsCurrent(clear);
    Stack().Push(target);
}

void TQPopRenderTarget()
{
    if (Stack().IsEmpty()) return;
    Stack().Pop();
    MakeTopCurrent();
}

RenderTarget* TQGetTopRenderTarget()
{
    return Stack().IsEmpty() ? nullptr : Stack().Top();
}

void TQForgetRenderTarget(RenderTarget* target)
{
    auto& stack = Stack();
    bool found = false;
    Tolvark::Data::CTQStack<RenderTarget*> kept;
    // Every occurrence is dropped, since a target may have been pushed more than once. Only the
    // list changes here; the Core's current target is left as it is.
    for (unsigned i = 0; i < stack.Size(); ++i) {
        if (stack[i] == target)
            found = true;
        else
            kept.Push(stack[i]);
    }
    if (!found) return;
    stack = kept;
}

} // namespace quarn
