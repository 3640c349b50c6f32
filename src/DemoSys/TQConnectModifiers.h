#pragma once
// Connecting an output slot of one modifier to an input slot of another.
#include "DemoSys/CTQComplex.h"

namespace Tolvark::DemoSys {

// Connects output slot outSlot of A (vertex va in complexA) to input slot inSlot of B
// (vertex vb). If B lies in another graph, that graph is merged into complexA. Throws, with
// nothing changed, when the entities are not both modifiers, a slot does not exist, the
// output is empty or B accepts no input of the output's type. A refused edge (cycle) is only
// logged; the input stays connected. Answers B's vertex in complexA.
CTQComplex::CVertex* ConnectModifiers(CTQComplex& complexA, CTQComplex::CVertex* va, unsigned outSlot,
                                      CTQComplex::CVertex* vb, unsigned inSlot);

// Empties every input slot of target that holds one of source's outputs.
void DisconnectInputs(IEntity* source, IEntity* target);

// Empties, before v's entity is destroyed, every input of its neighbours that holds one of its
// outputs, and its own inputs from them (a source learns it lost a consumer). Controllers let
// go through the parameters themselves. The graph's edges stay for the caller.
void DisconnectEntity(const CTQComplex::CVertex* v);

} // namespace Tolvark::DemoSys
