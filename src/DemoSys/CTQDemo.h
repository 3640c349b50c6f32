#pragma once
// The demo document: every complex in creation order (element 0 is the global complex
// while the player runs) and the operations the commands perform on them.
#include "Data/CTQArray.h"
#include "Data/CTQString.h"
#include "DemoSys/CTQComplex.h"
#include "DemoSys/CTQDemoIndex.h"
#include "DemoSys/CTQTimeLine.h"

#include <memory>
#include <vector>

namespace Tolvark::IO {
class ILog;
} // namespace Tolvark::IO

namespace Tolvark::DemoSys {

class IDemoHost;
class IEntity;

// The demo document: every complex in creation order (element 0 is the global complex
// while the player runs), every time line (element 0 is the demo's own; time-line
// modifiers add theirs) with the current one, and the operations the commands perform.
class CTQDemo {
public:
    static constexpr const char* kUnusedName = "__unused__";

    explicit CTQDemo(IO::ILog* log = nullptr);
    CTQDemo(const CTQDemo&) = delete;
    CTQDemo& operator=(const CTQDemo&) = delete;
    // Destroys every entity, then the complexes.
    ~CTQDemo();

    // The log of the graphs' information lines (the process log when null).
    void SetLog(IO::ILog* log);
    IO::ILog* GetLog() const { return m_pLog; }

    // --- Complexes -------------------------------------------------------------------
    const Data::CTQArray<CTQComplex*>& GetComplexes() const { return m_complexes; }
    // Appends a new empty, unnamed complex.
    CTQComplex* AppendComplex();
    // "Complex %d" with the smallest n that no complex bears.
    Data::CTQString NewComplexName() const;
    // The first complex of that name, or null.
    CTQComplex* FindComplex(const Data::CTQString& name) const;
    // The last complex of that name, or null.
    CTQComplex* FindLastComplex(const Data::CTQString& name) const;
    // The first complex holding an entity of that name, or null.
    CTQComplex* FindComplexHolding(const Data::CTQString& entityName) const;
    // The first complex holding entity, or null.
    CTQComplex* FindComplexOf(const IEntity* entity) const;
    // Places a new entity alone in a new complex named by the "Complex %d" rule.
    CTQComplex* PlaceNewEntity(IEntity* entity);
    // A new complex with the given name and entity (the global complex).
    CTQComplex* PlaceNamedEntity(IEntity* entity, const Data::CTQString& complexName);

    // Host lookups (see IDemoHost).
    IEntity* FindEntityByType(const Data::CTQString& typeName) const;
    // The first entity of that name over all complexes, or null.
    IEntity* FindEntityByName(const Data::CTQString& name) const;
    IEntity* FindComplexEntity(const Data::CTQString& complexName, const Data::CTQString& entityName,
                               CTQComplex** complex = nullptr) const;

    // Destroys the entity and removes its vertex; the complex is renamed "__unused__".
    // Throws "OnDeleteEntity Couldn't find vertex named %s!" when either is missing.
    void DeleteEntity(const Data::CTQString& complexName, const Data::CTQString& entityName);
    // Renames the entity named entityName in the first complex named complexName; false
    // when there is none. Placed entities are renamed here (or EntityRenamed is called after
    // the fact) so that lookups by name find them under the new name.
    bool RenameEntity(const Data::CTQString& complexName, const Data::CTQString& entityName,
                      const Data::CTQString& newName);
    void EntityRenamed(const IEntity* entity) { m_index.EntityRenamed(entity); }
    // The first complex holding an entity of that name gets the new name; throws
    // "FAILED. Couldn't find complex holding entity '%s'" when none does.
    void RenameComplex(const Data::CTQString& entityName, const Data::CTQString& newName);

    // Cuts the connection between a (data source or animated entity's controller) and b in
    // the named complex. Answers the name of the complex that split off, or an empty text
    // when the complex stayed in one piece.
    Data::CTQString DeleteConnection(const Data::CTQString& complexName, const Data::CTQString& aName,
                                     const Data::CTQString& bName);

    // Connects output slot outSlot of the source modifier to input slot inSlot of the target
    // (complexes: the last of each name). The target's complex is merged into the source's,
    // time-line items of the target's complex move to the joint one, and the emptied
    // complex (or, within one complex, that complex) is renamed "__unused__".
    void ConnectModifiers(const Data::CTQString& sourceName, const Data::CTQString& sourceComplex,
                          unsigned outSlot, const Data::CTQString& targetName,
                          const Data::CTQString& targetComplex, unsigned inSlot);

    // Attaches the controller to the named parameter of the target entity and merges the
    // controller's complex into the target's; the emptied complex (or, within one complex,
    // that complex) is renamed "__unused__".
    void AttachController(const Data::CTQString& controllerName, const Data::CTQString& controllerComplex,
                          const Data::CTQString& targetName, const Data::CTQString& paramName,
                          const Data::CTQString& targetComplex);

    // Samples the controllers reached from the entity's vertex at from, from + step, ...
    // below to: "value;" per time, the text of the first reached controller's parameter.
    // Throws when step is not positive.
    Data::CTQString SampleControllers(const CTQComplex& complex, CTQComplex::CVertex* vertex, int from,
                                      int to, int step);

    // Destroys every complex except the first (their items leave every time line).
    void ClearComplexes();
    // Destroys every complex, the global one included.
    void DestroyAllComplexes();

    // --- Global complex ----------------------------------------------------------------
    // Creates "$global" of type "$GLOBAL", owned by host, alone in a new complex named
    // "__global__". Answers the entity.
    IEntity* CreateGlobalComplex(IDemoHost* host);

    // --- Time lines ------------------------------------------------------------------
    const Data::CTQArray<CTQTimeLine*>& GetTimeLines() const { return m_timeLines; }
    CTQTimeLine* GetCurrentTimeLine() const { return m_pCurTimeLine; }
    // Throws "Index out of bounds" when index is not below the number of time lines.
    void SetCurrentTimeLine(unsigned index);
    // Appends a time line owned by the caller; answers its index.
    unsigned RegisterTimeLine(CTQTimeLine* timeLine);
    // The owner of the time line at index goes away: the entry becomes an empty time line
    // of the demo's own (indices of the others stay); if it was current, time line 0 is.
    void ReleaseTimeLine(unsigned index);

    // The sequencer commands, on the current time line.
    void AddSequencerItem(unsigned slot, const Data::CTQString& complexName, int start, int end);
    void MoveSequencerItem(unsigned slot, unsigned index, unsigned newSlot, int start, int end);
    void EraseSequencerItem(unsigned slot, unsigned index);
    void SetSlotCount(unsigned count);
    // On every time line; a non-positive length throws after the ones before it changed.
    void SetDemoLength(int length);

    // Clears the current time line, destroys every complex but the first and makes time
    // line 0 current through "curtl" of the global modifier.
    void Reset();

    // One frame of the current time line.
    void Update(int timeMs, bool modifiersOnly = false);

private:
    // Time-line items that played `from` now play `into`.
    void RedirectItems(CTQComplex* from, CTQComplex* into);
    // Destroys the entities of the complexes from position first on, takes their items off
    // every time line and deletes them.
    void DestroyComplexesFrom(unsigned first);
    void RemoveLastComplex();
    void LogInfo(const std::string& text) const;

    IO::ILog* m_pLog = nullptr;
    // Declared before the complexes, which report to it until they are gone.
    CTQDemoIndex m_index;
    // The array the commands and plug-ins see, and the owners beside it in the same order.
    Data::CTQArray<CTQComplex*> m_complexes;
    std::vector<std::unique_ptr<CTQComplex>> m_ownedComplexes;
    std::unique_ptr<CTQTimeLine> m_demoTimeLine;
    std::vector<std::unique_ptr<CTQTimeLine>> m_releasedTimeLines;
    Data::CTQArray<CTQTimeLine*> m_timeLines;
    CTQTimeLine* m_pCurTimeLine = nullptr;
};

} // namespace Tolvark::DemoSys
