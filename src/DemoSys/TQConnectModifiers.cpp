/*
 * Keeps two records of each connection in step: the consumer's input slot holds the producer's
 * output object, and the complex holds an edge between the two vertices. Connecting runs its
 * checks first, then fills the slot, then merges the graphs if needed and adds the edge.
 * Disconnecting works on the slots alone and finds them by comparing data pointers.
 */
#include "DemoSys/TQConnectModifiers.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/IModifier.h"

namespace Tolvark::DemoSys {

using Data::CTQString;
using Data::Exceptions::CTQException;

CTQComplex::CVertex* ConnectModifiers(CTQComplex& complexA, CTQComplex::CVertex* va, unsigned outSlot,
                                      CTQComplex::CVertex* vb, unsigned inSlot)
{
    auto* a = dynamic_cast<IModifier*>(va->value);
    auto* b = dynamic_cast<IModifier*>(vb->value);
    if (!a || !b || !va->value->IsModifier() || !vb->value->IsModifier())
        throw CTQException(CTQString::Format("Entities %s and %s have to be both modifier!",
                                             va->value->GetName(), vb->value->GetName()));
    if (outSlot >= a->GetOutputCount())
        throw CTQException(CTQString::Format("Output slot %d does not exist!", outSlot));
    if (inSlot >= b->GetInputCount())
        throw CTQException(CTQString::Format("Input slot %d does not exist!", inSlot));
    IModifierData* output = a->GetOutput(outSlot);
    // An output may exist as a slot and still hold nothing; this has to be ruled out before its
    // type is asked for below.
    if (!output)
        throw CTQException(
            CTQString::Format("OutputSlot %d of modifier %s is empty!", outSlot, a->GetName()));
    if (!b->AcceptsInputType(output->GetType()))
        throw CTQException(CTQString::Format("Input Slot %d of modifier %s does not allow inputtype %s",
                                             inSlot, b->GetName(), output->GetType()->GetName()));
    b->SetInput(inSlot, output);
    CTQComplex::CVertex* target = vb;
    // The edge has to join vertices of complexA, so after a merge the vertex that Merge answers
    // replaces vb.
    if (vb->dag != &complexA) target = complexA.Merge(*vb->dag, vb);
    complexA.AddEdge(va, target);
    return target;
}

void DisconnectInputs(IEntity* source, IEntity* target)
{
    auto* a = dynamic_cast<IModifier*>(source);
    auto* b = dynamic_cast<IModifier*>(target);
    // An entity that is no modifier has no slots, so the pair is skipped. DisconnectEntity relies
    // on this, as it passes every neighbour.
    if (!a || !b) return;
    for (unsigned slot = 0; slot < b->GetInputCount(); ++slot) {
        IModifierData* data = b->GetInput(slot);
        // Skipping empty inputs also keeps an empty output of the source from counting as a match.
        if (!data) continue;
        for (unsigned out = 0; out < a->GetOutputCount(); ++out)
            if (a->GetOutput(out) == data) {
                b->SetInput(slot, nullptr);
                break;
            }
    }
}

void DisconnectEntity(const CTQComplex::CVertex* v)
{
    for (const CTQComplex::CEdge* e : v->outEdges)
        DisconnectInputs(v->value, e->end->value);
    for (const CTQComplex::CEdge* e : v->inEdges)
        DisconnectInputs(e->start->value, v->value);
}

} // namespace Tolvark::DemoSys
