#pragma once
// The one global modifier "$global" (type "$GLOBAL") in the complex "__global__": "curtl"
// chooses the current time line, "dumpfiles" switches the opened-file list and the editor
// mode.
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"

class CGlobalModifier : public Tolvark::DemoSys::CTQModifier<CGlobalModifier>,
                        public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "$GLOBAL";
    static constexpr const char* kEntityName = "$global";
    static constexpr const char* kComplexName = "__global__";

    explicit CGlobalModifier(Tolvark::DemoSys::IEntityFactory* factory);

    bool Update(const int*) override { return true; }
    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }

private:
    void OnCurrentTimeLine();
    void OnDumpFiles();

    Tolvark::Data::CTQInt m_CCurTimeLine;
    Tolvark::Data::CTQBool m_CDumpFiles;
};
