#include "Controllers/CHoldValueController.h"

#include "Controllers/CTQNamedType.h"
#include "Data/CTQEnum.h"
#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQGizmo.h"
#include "DemoSys/TQValuePool.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using KeyFrame = CTQKeyFrameable::KeyFrame;

namespace {

bool SameValue(const Data::IObject& current, const Data::IObject& value)
{
    return current.Equals(value);
}

// Enumeration key frames hold entry names, which an enumeration never equals: compare the
// texts, as the enumeration itself looks names up (letter case ignored).
bool SameText(const Data::IObject& current, const Data::IObject& value)
{
    return Data::CTQString::Compare(current.ToString(), value.ToString()) == 0;
}

// The engine's render target reference, known here by its type name.
Data::IType* RenderTargetRefType()
{
    static CTQNamedType type(CHoldValueController::kRenderTargetRefTypeName);
    return &type;
}

// The descriptor of the attached render target reference parameter: its key frame values are
// made by it, since the class belongs to the engine.
const Data::IType*& AttachedRenderTargetRefType()
{
    static const Data::IType* type = nullptr;
    return type;
}

KeyFrame CreateRenderTargetRefKeyFrame(int time, const Data::CTQString& text)
{
    const Data::IType* type = AttachedRenderTargetRefType();
    Data::IObject* made = type ? type->CreateObject() : nullptr;
    if (!made) throw Data::Exceptions::CTQException("Couldn't create keyframe!");
    auto& pool = TQValuePool<Data::IObject>();
    pool.Add(Common::CTQSmartPtr<Data::IObject>(made));
    made->FromString(text.c_str());
    return KeyFrame{time, made};
}

struct TypeChoice {
    CTQKeyFrameable::Creator create;
    CHoldValueController::Same same;
};

// In the order of the supported types.
constexpr TypeChoice kChoices[] = {
    {&TQCreateKeyFrame<Data::CTQBool>, &SameValue},  {&TQCreateKeyFrame<Data::CTQInt>, &SameValue},
    {&TQCreateKeyFrame<Data::CTQUInt>, &SameValue},  {&TQCreateKeyFrame<Data::CTQFloat>, &SameValue},
    {&TQCreateKeyFrame<Data::CTQString>, &SameText}, {&CreateRenderTargetRefKeyFrame, &SameValue},
};
constexpr int kRenderTargetRefChoice = 5;

} // namespace

CHoldValueController::CHoldValueController(IEntityFactory* factory) : CTQController(factory)
{
    m_supportedTypes.Add(Data::CTQType<Data::CTQBool>::Instance());
    m_supportedTypes.Add(Data::CTQType<Data::CTQInt>::Instance());
    m_supportedTypes.Add(Data::CTQType<Data::CTQUInt>::Instance());
    m_supportedTypes.Add(Data::CTQType<Data::CTQFloat>::Instance());
    m_supportedTypes.Add(Data::CTQType<Data::CTQEnum>::Instance());
    m_supportedTypes.Add(RenderTargetRefType());
    m_CStrict = true;
    auto* group = new CTQGizmo("params");
    AddParam(group);
    group->Add(new CTQParam(&m_CStrict, "Strict Updating"));
}

const Data::CTQString& CHoldValueController::GetTypeName() const
{
    static const Data::CTQString type(kTypeName);
    return type;
}

void CHoldValueController::Attach(CTQParam* param)
{
    CTQController::Attach(param);
    const int match = MatchSupportedType();
    if (match == kRenderTargetRefChoice) AttachedRenderTargetRefType() = param->GetObj()->GetType();
    SetCreator(match < 0 ? nullptr : kChoices[match].create);
    m_pSame = match < 0 ? nullptr : kChoices[match].same;
}

bool CHoldValueController::Update(const int* timeMs)
{
    if (!m_pSame || GetCount() == 0) return true;
    const KeyFrame& first = GetKeyFrame(0);
    const Data::IObject* held = first.value;
    if (*timeMs > first.key)
        held = Find(*timeMs).value;
    else
        Find(first.key); // brings the lookup cursor back to the first key frame
    Data::IObject* current = m_pParam->GetObj();
    if (m_CStrict.Get() || !m_pSame(*current, *held)) {
        current->Assign(*held);
        m_pParam->Notify();
    }
    return true;
}
