/*
 * Keeps a demo's complexes and time lines and carries out the edits on them, from placing and
 * connecting entities to moving sequencer items. Complexes sit in two parallel arrays, m_complexes
 * for reading and m_ownedComplexes for lifetime, and leave only from the end, so the positions
 * handed to the index stay right. Graph edits find their vertices by name, change the edges or
 * vertices and then call BuildDFSArray, because a complex updates its entities from the walk built
 * there. Playback and item edits go to m_pCurTimeLine, which points at one of the entries of
 * m_timeLines.
 */
#include "DemoSys/CTQDemo.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CGlobalModifier.h"
#include "DemoSys/CTQParam.h"
#include "DemoSys/IAnimatable.h"
#include "DemoSys/IController.h"
#include "DemoSys/IEntityFactory.h"
#include "DemoSys/TQConnectModifiers.h"
#include "DemoSys/TQInfoLog.h"
#include "IO/CTQLog.h"

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

namespace Tolvark::DemoSys {

using Data::CTQString;
using Data::Exceptions::CTQException;

CTQDemo::CTQDemo(IO::ILog* log) : m_pLog(log), m_demoTimeLine(std::make_unique<CTQTimeLine>())
{
    // The list only borrows its time lines. This one belongs to m_demoTimeLine and fills slot 0
    // for the life of the demo, since ReleaseTimeLine refuses index 0.
    m_timeLines.Add(m_demoTimeLine.get());
    m_pCurTimeLine = m_demoTimeLine.get();
}

CTQDemo::~CTQDemo()
{
    // The graphs own their vertices but not the entities in them, so letting the members go would
    // not end the entities. It has to happen here, while the index and the time lines still exist.
    DestroyAllComplexes();
}

void CTQDemo::DestroyAllComplexes()
{
    DestroyComplexesFrom(0);
}

void CTQDemo::DestroyComplexesFrom(unsigned first)
{
    // Also keeps begin() + first below from running past the end: ClearComplexes passes 1 even
    // when the demo holds no complex.
    if (first >= m_complexes.Size()) return;
    // Entities first: time-line modifiers give their time lines back while the list lives.
    for (unsigned i = first; i < m_complexes.Size(); ++i)
        m_complexes[i]->DestroyEntities();
    // One pass over each time line for all of them: no time line may go on playing a
    // complex that is gone.
    const std::unordered_set<const CTQComplex*> gone(m_complexes.begin() + first, m_complexes.end());
    for (CTQTimeLine* timeLine : m_timeLines)
        timeLine->RemoveComplexes(gone);
    // Taken from the back, so the complexes that stay keep the positions they were attached with.
    while (m_complexes.Size() > first)
        RemoveLastComplex();
}

void CTQDemo::RemoveLastComplex()
{
    // The plain pointer goes first, then pop_back deletes the complex. Both arrays must shrink
    // together, and neither may be empty here.
    m_complexes.RemoveLast();
    m_ownedComplexes.pop_back();
}

void CTQDemo::SetLog(IO::ILog* log)
{
    // Each complex holds its own copy of the pointer, so existing ones are told here and later
    // ones get it in AppendComplex.
    m_pLog = log;
    for (CTQComplex* complex : m_complexes)
        complex->SetLog(log);
}

void CTQDemo::LogInfo(const std::string& text) const
{
    TQLogInfo(m_pLog, text);
}

// The new complex has no name and no vertices yet; callers add both. The pointer stays good while
// the arrays grow, because the complex itself is held through a unique_ptr.
CTQComplex* CTQDemo::AppendComplex()
{
    auto owned = std::make_unique<CTQComplex>();
    owned->SetLog(m_pLog);
    // Attached before anything is put in, so that later names and vertices reach the index. The
    // position is the size before the Add below: with three complexes present, the new one gets 3.
    owned->Attach(&m_index, m_complexes.Size());
    m_complexes.Add(owned.get());
    m_ownedComplexes.push_back(std::move(owned));
    return m_complexes.Last();
}

CTQString CTQDemo::NewComplexName() const
{
    // Nothing is reserved by asking: a number counts as taken once a complex bears the name. With
    // "Complex 0" and "Complex 2" in use, the smallest free number is 1.
    return m_index.NewComplexName();
}

// Names need not be unique, as several complexes can bear kUnusedName. This answers the first
// match, FindLastComplex the last, and the two differ only for such duplicates.
CTQComplex* CTQDemo::FindComplex(const CTQString& name) const
{
    return m_index.FirstComplexNamed(name);
}

CTQComplex* CTQDemo::FindLastComplex(const CTQString& name) const
{
    return m_index.LastComplexNamed(name);
}

namespace {
CTQComplex* ComplexOf(const CTQComplex::CVertex* vertex)
{
    // AddVertex sets dag to the graph that made the vertex. The downcast relies on the index
    // holding vertices of CTQComplex graphs only.
    return vertex ? static_cast<CTQComplex*>(vertex->dag) : nullptr;
}
} // namespace

CTQComplex* CTQDemo::FindComplexHolding(const CTQString& entityName) const
{
    return ComplexOf(m_index.FirstVertexNamed(entityName));
}

CTQComplex* CTQDemo::FindComplexOf(const IEntity* entity) const
{
    return ComplexOf(m_index.FirstVertexOf(entity));
}

CTQComplex* CTQDemo::PlaceNewEntity(IEntity* entity)
{
    CTQComplex* complex = AppendComplex();
    // The complex is still nameless while the number is looked for, so it does not take one
    // itself.
    complex->SetName(NewComplexName());
    complex->AddVertex(entity);
    complex->BuildDFSArray();
    return complex;
}

CTQComplex* CTQDemo::PlaceNamedEntity(IEntity* entity, const CTQString& complexName)
{
    CTQComplex* complex = AppendComplex();
    // The name is used as given, even when another complex already bears it.
    complex->SetName(complexName);
    complex->AddVertex(entity);
    complex->BuildDFSArray();
    return complex;
}

IEntity* CTQDemo::FindEntityByType(const CTQString& typeName) const
{
    const CTQComplex::CVertex* v = m_index.FirstVertexOfType(typeName);
    return v ? v->value : nullptr;
}

IEntity* CTQDemo::FindEntityByName(const CTQString& name) const
{
    const CTQComplex::CVertex* v = m_index.FirstVertexNamed(name);
    return v ? v->value : nullptr;
}

IEntity* CTQDemo::FindComplexEntity(const CTQString& complexName, const CTQString& entityName,
                                    CTQComplex** complexOut) const
{
    CTQComplex* complex = FindComplex(complexName);
    // Set before the entity is looked for, so a caller that gets null can tell a missing complex
    // (null here) from a missing entity.
    if (complexOut) *complexOut = complex;
    if (!complex) return nullptr;
    const auto* v = complex->FindVertex(entityName);
    return v ? v->value : nullptr;
}

void CTQDemo::DeleteEntity(const CTQString& complexName, const CTQString& entityName)
{
    CTQComplex* complex = FindComplex(complexName);
    CTQComplex::CVertex* v = complex ? complex->FindVertex(entityName) : nullptr;
    if (!v)
        throw CTQException(CTQString::Format("OnDeleteEntity Couldn't find vertex named %s!", entityName));
    // The editor cuts connections before it deletes, but a script or another client need not:
    // nothing may go on reading the outputs of a destroyed entity.
    DisconnectEntity(v);
    v->value->Destroy();
    complex->RemoveVertex(v);
    complex->SetName(kUnusedName);
    complex->BuildDFSArray();
}

bool CTQDemo::RenameEntity(const CTQString& complexName, const CTQString& entityName,
                           const CTQString& newName)
{
    IEntity* entity = FindComplexEntity(complexName, entityName);
    if (!entity) return false;
    entity->SetName(newName);
    // The index finds entities by name, so it has to hear of the change once the new name is set.
    m_index.EntityRenamed(entity);
    return true;
}

void CTQDemo::RenameComplex(const CTQString& entityName, const CTQString& newName)
{
    // The complex is found through an entity it holds, not by its present name; with equal entity
    // names the first match decides.
    CTQComplex* complex = FindComplexHolding(entityName);
    if (!complex)
        throw CTQException(
            CTQString::Format("FAILED. Couldn't find complex holding entity '%s'", entityName));
    complex->SetName(newName);
}

// Answers an empty string when the complex stays in one piece, otherwise the name of the new
// complex that took the cut-off part.
CTQString CTQDemo::DeleteConnection(const CTQString& complexName, const CTQString& aName,
                                    const CTQString& bName)
{
    CTQComplex* complex = FindComplex(complexName);
    CTQComplex::CVertex* va = complex ? complex->FindVertex(aName) : nullptr;
    if (!va) throw CTQException(CTQString::Format("Couldn't find entity '%s'", aName));
    // Problems are only logged; the cut goes on regardless.
    if (const int n = complex->SanityCheck(); n > 0)
        LogInfo("Sanity check for cplx found " + std::to_string(n) + " problems!\r\n");
    CTQComplex::CVertex* vb = complex->FindVertex(bName);
    if (!vb) throw CTQException(CTQString::Format("Couldn't find entity '%s'", bName));

    IEntity* a = va->value;
    // Edges end at the controller, so when a is one the edge is looked up from b to a. For an
    // entity t animated by controller c, the call finds the edge t to c whichever of the two is
    // named first.
    CTQComplex::CEdge* edge = a->IsController() ? complex->FindEdge(vb, va) : complex->FindEdge(va, vb);
    // Entities that are not connected: nothing to cut, and the complex stays as it is.
    if (!edge)
        throw CTQException(CTQString::Format("Entities '%s' and '%s' are not connected", aName, bName));
    if (!a->IsController()) DisconnectInputs(a, vb->value);

    // DeleteConnection needs an empty complex ready before it knows whether the graph falls apart.
    // Being the newest, the spare is exactly what RemoveLastComplex drops if it was not needed.
    // Cutting a to b in the chain a, b, c moves b and c into it and leaves a.
    CTQComplex* spare = AppendComplex();
    if (complex->DeleteConnection(edge, *spare)) {
        RemoveLastComplex();
        complex->BuildDFSArray();
        return CTQString();
    }
    complex->BuildDFSArray();
    spare->BuildDFSArray();
    // Named only after the split has proved necessary, so a cut that leaves the graph whole uses
    // up no number.
    spare->SetName(NewComplexName());
    if (const int n = complex->SanityCheck(); n > 0)
        LogInfo("Sanity check for cplx found " + std::to_string(n) + " problems!\r\n");
    if (const int n = spare->SanityCheck(); n > 0)
        LogInfo("Sanity check for new cplx found " + std::to_string(n) + " problems!\r\n");
    return spare->GetName();
}

void CTQDemo::ConnectModifiers(const CTQString& sourceName, const CTQString& sourceComplex, unsigned outSlot,
                               const CTQString& targetName, const CTQString& targetComplex, unsigned inSlot)
{
    // Takes the last complex of each name, whereas AttachController and DeleteConnection take the
    // first.
    CTQComplex* ca = FindLastComplex(sourceComplex);
    CTQComplex* cb = FindLastComplex(targetComplex);
    if (!ca || !cb)
        throw CTQException("Error connecting modifiers: Couldn't find complecis for both modifiers.");
    CTQComplex::CVertex* va = ca->FindVertex(sourceName);
    CTQComplex::CVertex* vb = cb->FindVertex(targetName);
    if (!va || !vb) throw CTQException("Error: Couldn't find both modifiers");
    if (!va->value->IsModifier() || !vb->value->IsModifier())
        throw CTQException("Error: Not both entities are modifiers!");
    // Qualified because the member function of the same name hides the free one inside this class.
    DemoSys::ConnectModifiers(*ca, va, outSlot, vb, inSlot);
    ca->BuildDFSArray();
    if (cb != ca) RedirectItems(cb, ca);
    cb->SetName(kUnusedName);
    cb->BuildDFSArray();
}

void CTQDemo::AttachController(const CTQString& controllerName, const CTQString& controllerComplex,
                               const CTQString& targetName, const CTQString& paramName,
                               const CTQString& targetComplex)
{
    CTQComplex* cc = FindComplex(controllerComplex);
    CTQComplex* ct = FindComplex(targetComplex);
    if (!cc || !ct)
        throw CTQException("FAILED. Could not attach controller: one or both complecis have not been found.");
    CTQComplex::CVertex* vc = cc->FindVertex(controllerName);
    CTQComplex::CVertex* vt = ct->FindVertex(targetName);
    if (!vc || !vt) throw CTQException("FAILED. At least one complex vertex couldn't be found.");
    // Both tests count: the cast supplies the interface to call, IsController the entity's own
    // answer.
    auto* controller = dynamic_cast<IController*>(vc->value);
    if (!controller || !vc->value->IsController())
        throw CTQException(CTQString::Format("FAILED. entity '%s' is not a controller!", controllerName));
    IAnimatable* params = vt->value->GetAnimatable();
    CTQParam* param = nullptr;
    // Both failures, no parameters at all and an unknown name, leave with the same prefix. Nothing
    // has been changed up to this point, so a throw leaves both complexes as they were.
    try {
        if (!params)
            throw CTQException(CTQString::Format(
                "CTQParamBlock::GetByName failed: Could not find object with name '%o'!", paramName));
        param = params->GetParamByName(paramName);
    } catch (const CTQException& e) {
        throw CTQException(CTQString::Format("FAILED. %s", e.GetMessage()));
    }
    // Put together now because Merge empties cc and deletes vc, while the second log line still
    // needs the controller's name.
    const std::string names = "controller '" + vc->value->GetName().Str() + "' to entity '" +
                              vt->value->GetName().Str() + "' via param '" + paramName.Str() + "'.\r\n";
    LogInfo("About to attach " + names);
    controller->Attach(param);
    CTQComplex::CVertex* moved = vc;
    // Merge makes new vertices in ct, so the edge must start from vt to the copy of vc that it
    // returns; within one complex the old vertex stays valid.
    if (cc != ct) moved = ct->Merge(*cc, vc);
    ct->AddEdge(vt, moved);
    LogInfo("Attached " + names);
    ct->BuildDFSArray();
    cc->SetName(kUnusedName);
    cc->BuildDFSArray();
}

CTQString CTQDemo::SampleControllers(const CTQComplex&, CTQComplex::CVertex* vertex, int from, int to,
                                     int step)
{
    if (step <= 0) throw CTQException("Sampling step must be positive!");
    // Lists a vertex before everything its edges lead to, and once for each path that reaches it.
    // The recursion ends because the graph has no cycles.
    std::vector<CTQComplex::CVertex*> reached;
    std::function<void(CTQComplex::CVertex*)> collect = [&](CTQComplex::CVertex* v) {
        reached.push_back(v);
        for (auto* e : v->outEdges)
            collect(e->end);
    };
    collect(vertex);
    std::vector<IController*> controllers;
    for (auto* v : reached)
        if (auto* c = dynamic_cast<IController*>(v->value); c && v->value->IsController())
            controllers.push_back(c);
    CTQString out;
    if (controllers.empty()) return out;
    // 64-bit steps: a large step near the end of the int range must not wrap around.
    for (std::int64_t t = from; t < to; t += step) {
        // Samples lie in the half-open range from..to: 0, 100 and step 40 give 0, 40 and 80. As t
        // is below to, it fits an int.
        int now = static_cast<int>(t);
        // Backwards, so what a controller's edges lead to is updated before it: for a to b the
        // list is a, b and b runs first. A controller reached by two paths runs twice in a step.
        for (auto it = controllers.rbegin(); it != controllers.rend(); ++it)
            (*it)->Update(&now);
        // Only the first controller reached is written out; the others run for their effect on it.
        const Data::IObject* object = controllers.front()->GetControlledObject();
        out += object ? CTQString(object->ToString()) : CTQString("<NULLOBJ>");
        out += ";";
    }
    return out;
}

void CTQDemo::RedirectItems(CTQComplex* from, CTQComplex* into)
{
    m_pCurTimeLine->ReplaceComplex(from, into);
}

void CTQDemo::ClearComplexes()
{
    // Spares the complex at position 0, which lets Reset look for the global modifier afterwards.
    DestroyComplexesFrom(1);
}

IEntity* CTQDemo::CreateGlobalComplex(IDemoHost* host)
{
    // Made without a factory, so that it can be destroyed whatever the order of static
    // destruction at exit: Destroy() deletes it directly. Entities are held by plain
    // pointers in the vertices and end through Destroy(), as plug-ins' entities do.
    IEntity* global = std::make_unique<CGlobalModifier>(nullptr).release();
    global->SetOwner(host);
    // Named before it is placed, so the index needs no EntityRenamed call.
    global->SetName(CGlobalModifier::kEntityName);
    PlaceNamedEntity(global, CGlobalModifier::kComplexName);
    return global;
}

void CTQDemo::SetCurrentTimeLine(unsigned index)
{
    if (index >= m_timeLines.Size()) throw CTQException("Index out of bounds");
    m_pCurTimeLine = m_timeLines[index];
}

unsigned CTQDemo::RegisterTimeLine(CTQTimeLine* timeLine)
{
    // The time line stays the caller's property. The index returned stays valid because slots are
    // never taken out, only refilled by ReleaseTimeLine; the first one registered gets 1.
    m_timeLines.Add(timeLine);
    return m_timeLines.Size() - 1;
}

void CTQDemo::ReleaseTimeLine(unsigned index)
{
    // Index 0 and unknown indexes are ignored without an error.
    if (index == 0 || index >= m_timeLines.Size()) return;
    auto empty = std::make_unique<CTQTimeLine>();
    empty->SetLength(m_timeLines[0]->length);
    // Compared before the slot is overwritten, as the old pointer is gone from the list
    // afterwards.
    const bool wasCurrent = m_pCurTimeLine == m_timeLines[index];
    // An empty time line takes the slot, so the indexes of the others do not shift.
    // m_releasedTimeLines keeps it alive.
    m_timeLines[index] = empty.get();
    m_releasedTimeLines.push_back(std::move(empty));
    if (wasCurrent) m_pCurTimeLine = m_timeLines[0];
}

void CTQDemo::AddSequencerItem(unsigned slot, const CTQString& complexName, int start, int end)
{
    // The cast gives both branches a common type; without a log of its own the demo writes to the
    // process log. The line is written before the lookup, so a failed request shows up too.
    IO::ILog& log = m_pLog ? *m_pLog : static_cast<IO::ILog&>(IO::CTQLog::Instance());
    IO::TQWrite(log.GetDebugStream(),
                "Creating sequencer item: '" + complexName.Str() + "' slot:" + std::to_string(slot) +
                    " start: " + std::to_string(start) + " end: " + std::to_string(end) + "\r\n");
    CTQComplex* complex = FindComplex(complexName);
    if (!complex) throw CTQException(CTQString::Format("FAILED: Couldn't find complex '%s'", complexName));
    // The third argument is the span: 1000 to 4000 passes 3000.
    m_pCurTimeLine->AddItem(slot, complex, Time::CTQGenInterval<int>(start, end, end - start));
}

void CTQDemo::MoveSequencerItem(unsigned slot, unsigned index, unsigned newSlot, int start, int end)
{
    m_pCurTimeLine->MoveItem(slot, index, newSlot, Time::CTQGenInterval<int>(start, end, end - start));
}

void CTQDemo::EraseSequencerItem(unsigned slot, unsigned index)
{
    m_pCurTimeLine->EraseItem(slot, index);
}

void CTQDemo::SetSlotCount(unsigned count)
{
    m_pCurTimeLine->SetSlotCount(count);
}

void CTQDemo::SetDemoLength(int length)
{
    // Reaches every slot, not just the current one; ReleaseTimeLine copies slot 0's length into
    // the time line it puts in.
    for (CTQTimeLine* timeLine : m_timeLines)
        timeLine->SetLength(length);
}

void CTQDemo::Reset()
{
    // Comes first because destroying complexes can make a time-line modifier release its time
    // line, and that may switch the current one to slot 0.
    m_pCurTimeLine->Clear();
    ClearComplexes();
    IEntity* global = m_complexes.IsEmpty() ? nullptr : FindEntityByType(CGlobalModifier::kTypeName);
    IAnimatable* params = global ? global->GetAnimatable() : nullptr;
    if (!params) {
        SetCurrentTimeLine(0);
        return;
    }
    CTQParam* curtl = params->GetParamByName("curtl");
    curtl->GetObj()->FromString("0");
    curtl->Notify();
}

void CTQDemo::Update(int timeMs, bool modifiersOnly)
{
    m_pCurTimeLine->Update(&timeMs, modifiersOnly);
}

} // namespace Tolvark::DemoSys
