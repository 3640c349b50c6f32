/*
 * Moves int, unsigned int, float and colour parameters in a straight line between key frames.
 * Attach selects a creator and an interpolation function by the index of the parameter's type, and
 * Update passes that function to Evaluate. Each function first lets HoldsClass check the key-frame
 * values, then computes the new value, writes it and notifies the parameter once.
 */
#include "Controllers/CLinearInterpolatorController.h"

#include "Controllers/TQControllerMath.h"
#include "Controllers/TQKeyFrameClass.h"
#include "Data/Color.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/TQValuePool.h"

#include <cstdint>

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using KeyFrame = CTQKeyFrameable::KeyFrame;

namespace {

// The parameter is of the class matched when attaching.
template <class V> V& As(Data::IObject* object)
{
    // The cast is unchecked, so key-frame values must have passed HoldsClass first.
    return *static_cast<V*>(object);
}

// Key frames made before the controller was attached to a parameter of another type hold
// values of another class: those are handed over through their text instead.
template <class V> bool HoldsClass(const KeyFrame& from, const KeyFrame& to, CTQParam* param)
{
    // Returning false means the parameter has already been written and notified, so the caller
    // must stop there.
    if (TQIsValueOf<V>(from.value) && TQIsValueOf<V>(to.value)) return true;
    param->GetObj()->Assign(*from.value);
    param->Notify();
    return false;
}

void LerpInt(void*, const KeyFrame& from, const KeyFrame& to, int t, CTQParam* param)
{
    if (!HoldsClass<Data::CTQInt>(from, to, param)) return;
    const float f = static_cast<float>(TQFraction(from.key, to.key, t));
    // 64 bits because the difference can exceed an int: from -2000000000 to 2000000000 it is
    // 4000000000, and half of that added to the start gives 0.
    const std::int64_t a = As<Data::CTQInt>(from.value).Get();
    const std::int64_t delta = As<Data::CTQInt>(to.value).Get() - a;
    const std::int64_t step = TQTruncToInt64(static_cast<float>(delta) * f);
    // Float rounding can carry the sum past the int range, as 2147483647 becomes 2147483648 in a
    // float.
    As<Data::CTQInt>(param->GetObj()).Set(TQSaturateInt32(a + step));
    param->Notify();
}

void LerpUInt(void*, const KeyFrame& from, const KeyFrame& to, int t, CTQParam* param)
{
    if (!HoldsClass<Data::CTQUInt>(from, to, param)) return;
    // Stays in double, unlike LerpInt: a float has 24 significant bits, too few for every 32-bit
    // difference.
    const double f = TQFraction(from.key, to.key, t);
    const std::int64_t a = As<Data::CTQUInt>(from.value).Get();
    // A signed difference, so that a falling value falls.
    const std::int64_t delta = static_cast<std::int64_t>(As<Data::CTQUInt>(to.value).Get()) - a;
    const std::int64_t step = TQTruncToInt64(static_cast<double>(delta) * f);
    // Going through the unsigned types wraps an out-of-range sum modulo 2^32, where LerpInt
    // saturates.
    As<Data::CTQUInt>(param->GetObj()).Set(static_cast<std::uint32_t>(static_cast<std::uint64_t>(a + step)));
    param->Notify();
}

void LerpFloat(void*, const KeyFrame& from, const KeyFrame& to, int t, CTQParam* param)
{
    if (!HoldsClass<Data::CTQFloat>(from, to, param)) return;
    const float f = static_cast<float>(TQFraction(from.key, to.key, t));
    const float a = As<Data::CTQFloat>(from.value).Get();
    const float b = As<Data::CTQFloat>(to.value).Get();
    As<Data::CTQFloat>(param->GetObj()).Set(a + (b - a) * f);
    param->Notify();
}

// The components move; the packed value keeps what the last key frame assignment gave it.
void LerpColor(void*, const KeyFrame& from, const KeyFrame& to, int t, CTQParam* param)
{
    if (!HoldsClass<quarn::Color>(from, to, param)) return;
    const float f = static_cast<float>(TQFraction(from.key, to.key, t));
    const auto& a = As<quarn::Color>(from.value);
    const auto& b = As<quarn::Color>(to.value);
    auto& out = As<quarn::Color>(param->GetObj());
    // The channels are independent and aren't clamped: 0.2 to 0.6 at f = 0.5 gives 0.4. The single
    // Notify follows the last one, so the owner doesn't hear of a half-changed colour.
    out.r = a.r + (b.r - a.r) * f;
    out.g = a.g + (b.g - a.g) * f;
    out.b = a.b + (b.b - a.b) * f;
    out.a = a.a + (b.a - a.a) * f;
    param->Notify();
}

struct TypeChoice {
    CTQKeyFrameable::Creator create;
    CTQKeyFrameable::Interpolator interpolate;
};

// In the order of the supported types.
constexpr TypeChoice kChoices[] = {
    {&TQCreateKeyFrame<Data::CTQInt>, &LerpInt},
    {&TQCreateKeyFrame<Data::CTQUInt>, &LerpUInt},
    {&TQCreateKeyFrame<Data::CTQFloat>, &LerpFloat},
    {&TQCreateKeyFrame<quarn::Color>, &LerpColor},
};

} // namespace

CLinearInterpolatorController::CLinearInterpolatorController(IEntityFactory* factory) : CTQController(factory)
{
    // Must keep the order of kChoices, since Attach uses the matched position as the index there.
    m_supportedTypes.Add(Data::CTQType<Data::CTQInt>::Instance());
    m_supportedTypes.Add(Data::CTQType<Data::CTQUInt>::Instance());
    m_supportedTypes.Add(Data::CTQType<Data::CTQFloat>::Instance());
    m_supportedTypes.Add(Data::CTQType<quarn::Color>::Instance());
}

const Data::CTQString& CLinearInterpolatorController::GetTypeName() const
{
    static const Data::CTQString type(kTypeName);
    return type;
}

void CLinearInterpolatorController::Attach(CTQParam* param)
{
    CTQController::Attach(param);
    // Takes no argument, so it relies on the base Attach above having received the parameter.
    const int match = MatchSupportedType();
    SetCreator(match < 0 ? nullptr : kChoices[match].create);
    m_pInterpolate = match < 0 ? nullptr : kChoices[match].interpolate;
}

bool CLinearInterpolatorController::Update(const int* timeMs)
{
    // With no supported type attached the parameter is left alone, and the update still reports
    // true.
    if (m_pInterpolate) Evaluate(*timeMs, m_pParam, this, m_pInterpolate);
    return true;
}
