#pragma once
// An enumeration value: an integer key with a text per key. Entries are kept in ascending
// key order; an entry source may fill them on demand (a non-fixed set, such as a list of
// the demo's current entities).
#include "Data/CTQMap.h"
#include "Data/CTQObjectBase.h"
#include "Data/CTQString.h"
#include "Data/CTQType.h"

namespace Tolvark::Data {

class CTQEnum : public CTQObjectBase {
public:
    // Fills (or refills) the entries of the enum; user is the pointer given with it.
    using EntrySource = void (*)(CTQEnum& target, void* user);

    explicit CTQEnum(bool fixedSet = true);
    CTQEnum(const CTQEnum& other);
    CTQEnum& operator=(const CTQEnum& other);

    // Inserts or replaces the text of key; the first entry ever added becomes current.
    void AddEntry(int key, const char* text);
    void ClearEntries() { m_entries.Clear(); }
    void SetEntrySource(EntrySource source, void* user);
    const CTQMap<int, CTQString>& GetEntries() const { return m_entries; }

    int GetKey() const { return m_key; }
    void SetKey(int key) { m_key = key; }
    // The first key whose text equals text (letter case ignored); throws when none does.
    int GetKeyFromString(const char* text) const;

    IType* GetType() const override;
    const char* ToString() const override;
    void FromString(const char* text) override;
    void Assign(const IObject& other) override;
    bool Equals(const IObject& other) const override;
    bool IsNumeric() const override { return false; }
    CTQAny ToAny() const override;
    IObject* Clone() const override;
    const char* GetRange() const override;
    void SetRange(const char*) override {}

private:
    void FillFromSource() const;

    mutable CTQMap<int, CTQString> m_entries;
    int m_key = -1;
    mutable std::string m_rangeText;
    EntrySource m_source = nullptr;
    void* m_sourceUser = nullptr;
};

template <> struct TQTypeName<CTQEnum> {
    static constexpr const char* value = "class Tolvark::Data::CTQEnum";
};

} // namespace Tolvark::Data
