/*
 * Maps integer keys to texts and back, over entries that are fixed or supplied by a callback. For
 * a non-fixed set, ToString calls the callback only while there are no entries, but GetRange calls
 * it each time. FromString and GetKeyFromString search just the entries already present, so a
 * sourced enum must be filled before text is read into it.
 */
#include "Data/CTQEnum.h"

#include "Data/CTQAny.h"
#include "Data/Exceptions/CTQException.h"

namespace Tolvark::Data {

CTQEnum::CTQEnum(bool fixedSet)
{
    SetFixedSet(fixedSet);
}

CTQEnum::CTQEnum(const CTQEnum& other)
    : CTQObjectBase(other), m_entries(other.m_entries), m_key(other.m_key), m_source(other.m_source),
      m_sourceUser(other.m_sourceUser)
{
    // The base copy constructor does not carry this flag over, so it is copied here.
    SetFixedSet(other.IsFixedSet());
}

CTQEnum& CTQEnum::operator=(const CTQEnum& other)
{
    m_entries = other.m_entries;
    m_key = other.m_key;
    m_source = other.m_source;
    m_sourceUser = other.m_sourceUser;
    return *this;
}

void CTQEnum::AddEntry(int key, const char* text)
{
    // Must be read before Set, which makes the map non-empty. After ClearEntries the next entry
    // added becomes current again.
    const bool wasEmpty = m_entries.IsEmpty();
    m_entries.Set(key, CTQString(text));
    if (wasEmpty) m_key = key;
}

void CTQEnum::SetEntrySource(EntrySource source, void* user)
{
    m_source = source;
    m_sourceUser = user;
}

void CTQEnum::FillFromSource() const
{
    if (m_source) m_source(const_cast<CTQEnum&>(*this), m_sourceUser);
}

int CTQEnum::GetKeyFromString(const char* text) const
{
    for (const auto& [key, entry] : m_entries)
        if (entry.EqualsText(text)) return key;
    throw Exceptions::CTQException(CTQString::Format("Couldn't get key from string '%s'", text));
}

IType* CTQEnum::GetType() const
{
    return CTQType<CTQEnum>::Instance();
}

const char* CTQEnum::ToString() const
{
    if (m_entries.IsEmpty() && !IsFixedSet()) FillFromSource();
    const CTQString* text = m_entries.Find(m_key);
    return text ? text->c_str() : "<N/A>";
}

void CTQEnum::FromString(const char* text)
{
    for (const auto& [key, entry] : m_entries)
        if (entry.EqualsText(text)) {
            m_key = key;
            return;
        }
    // ToString prints this text for a key without an entry, so reading it back keeps the current
    // key instead of throwing.
    if (text && std::string_view(text) == "<N/A>") return;
    throw Exceptions::CTQException(
        CTQString::Format("Couldn't create enum from string '%s': unkown specifier", text));
}

void CTQEnum::Assign(const IObject& other)
{
    const CTQString text(other.ToString());
    FromString(text.c_str());
}

bool CTQEnum::Equals(const IObject& other) const
{
    const auto* e = dynamic_cast<const CTQEnum*>(&other);
    return e && e->m_key == m_key;
}

CTQAny CTQEnum::ToAny() const
{
    return CTQAny(m_key);
}

IObject* CTQEnum::Clone() const
{
    auto* copy = new CTQEnum(*this);
    // Freezes the clone's entries: a fixed set does not call the source again.
    copy->SetFixedSet(true);
    return copy;
}

const char* CTQEnum::GetRange() const
{
    if (!IsFixedSet()) FillFromSource();
    // The buffer is a member, so the returned pointer holds only until the next call.
    m_rangeText.clear();
    bool first = true;
    for (const auto& [key, entry] : m_entries) {
        if (!first) m_rangeText += ',';
        m_rangeText += entry.Str();
        first = false;
    }
    return m_rangeText.c_str();
}

} // namespace Tolvark::Data
