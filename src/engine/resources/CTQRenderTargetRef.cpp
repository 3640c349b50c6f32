/*
 * Binds a parameter to a render target in two steps: a name is stored first, and Resolve() later
 * turns it into a pointer. ToAny() and Equals() work on that pointer, so a name set since the last
 * Resolve() does not show in them. The pointer is borrowed from PublicRenderTargets and is not
 * deleted here.
 */
#include "engine/resources/CTQRenderTargetRef.h"

#include "Data/CTQAny.h"
#include "Data/Exceptions/CTQException.h"
#include "engine/resources/PublicRenderTargets.h"
#include "engine/resources/RenderTarget.h"

namespace quarn::Data {

using Tolvark::Data::CTQAny;
using Tolvark::Data::IObject;
using Tolvark::Data::IType;

// Copies the target and its name but not m_name, so a clone answers null from GetName() until
// SetName() is called.
CTQRenderTargetRef::CTQRenderTargetRef(const CTQRenderTargetRef& other)
    : IObject(), m_pTarget(other.m_pTarget), m_CTargetName(other.m_CTargetName)
{
}

CTQRenderTargetRef& CTQRenderTargetRef::operator=(const CTQRenderTargetRef& other)
{
    m_pTarget = other.m_pTarget;
    m_CTargetName = other.m_CTargetName;
    return *this;
}

IType* CTQRenderTargetRef::GetType() const
{
    return Tolvark::Data::CTQType<CTQRenderTargetRef>::Instance();
}

void CTQRenderTargetRef::Assign(const IObject& other)
{
    // A reference brings its pointer along; another class changes only the target name, and the
    // old pointer stays until Resolve().
    if (const auto* reference = dynamic_cast<const CTQRenderTargetRef*>(&other)) {
        *this = *reference;
        return;
    }
    // Another value class (a key frame's text) names the target.
    m_CTargetName = other.ToString();
}

bool CTQRenderTargetRef::Equals(const IObject& other) const
{
    if (!other.GetType() || !other.GetType()->IsSameType(*GetType())) return false;
    const auto* reference = dynamic_cast<const CTQRenderTargetRef*>(&other);
    return reference && reference->m_pTarget == m_pTarget;
}

CTQAny CTQRenderTargetRef::ToAny() const
{
    return CTQAny(m_pTarget);
}

void CTQRenderTargetRef::SetName(const char* name)
{
    m_name = name ? std::optional<std::string>(name) : std::nullopt;
}

const char* CTQRenderTargetRef::GetRange() const
{
    // The buffer is shared by all references: the returned text holds only until the next call.
    static std::string range;
    range.clear();
    for (const quarn::RenderTarget* target : quarn::PublicRenderTargets::Instance().GetTargets()) {
        if (!range.empty()) range += ',';
        range += target->GetName().Str();
    }
    return range.c_str();
}

void CTQRenderTargetRef::SetRange(const char*)
{
    throw Tolvark::Data::Exceptions::CTQException("Not supported!");
}

quarn::RenderTarget*& CTQRenderTargetRef::Resolve()
{
    m_pTarget = quarn::PublicRenderTargets::Instance().Find(m_CTargetName);
    return m_pTarget;
}

} // namespace quarn::Data
