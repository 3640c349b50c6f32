/*
 * Drives a numeric parameter along a smooth curve through its key frames. Attach picks a key-frame
 * creator and a matching Spline instance from one table, by the index of the parameter's type.
 * Update hands that instance to Evaluate with the controller as self, through which Spline reaches
 * the neighbouring key frames and the tension.
 */
#include "Controllers/CCatmullRomController.h"

#include "Controllers/TQControllerMath.h"
#include "Controllers/TQKeyFrameClass.h"
#include "DemoSys/CTQGizmo.h"
#include "DemoSys/TQValuePool.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using KeyFrame = CTQKeyFrameable::KeyFrame;

namespace {

struct Points {
    double p0, p1, p2, p3;
};

// The cardinal spline through p1 (u = 0) and p2 (u = 1) with s = (1 - tension) / 2.
double CardinalSpline(const Points& p, float u, float s)
{
    const double x = u;
    const double x2 = x * x;
    const double x3 = x2 * x;
    const double c = s;
    return p.p0 * (-c * x3 + 2 * c * x2 - c * x) + p.p1 * ((2 - c) * x3 + (c - 3) * x2 + 1) +
           p.p2 * ((c - 2) * x3 + (3 - 2 * c) * x2 + c * x) + p.p3 * (c * x3 - c * x2);
}

// Every write goes through here, so the parameter is notified each time its value is assigned.
void Assign(CTQParam* param, const Data::IObject& value)
{
    param->GetObj()->Assign(value);
    param->Notify();
}

std::int32_t ToInt(double v)
{
    return TQTruncToInt32(v);
}
std::uint32_t ToUInt(double v)
{
    return TQTruncToUInt32Mod(v);
}
float ToFloat(double v)
{
    return static_cast<float>(v);
}

// Interpolates between from (index i) and its successor, with the key frames around them
// as the outer control points; missing outer points repeat the inner ones.
template <class V, typename V::ValueType (*Convert)(double)>
void Spline(void* self, const KeyFrame& from, const KeyFrame& to, int t, CTQParam* param)
{
    auto& keys = *static_cast<CCatmullRomController*>(self);
    const unsigned n = keys.GetCount();
    // The index comes from pointer distance, so from must be an element of the controller's
    // contiguous key-frame storage, not a copy.
    const unsigned i = static_cast<unsigned>(&from - &keys.GetKeyFrame(0));
    // The last key frame has no successor to curve towards, so its value is held.
    if (i + 1 >= n) {
        Assign(param, *from.value);
        return;
    }
    // With four key frames, i = 0 uses the first one twice and i = 2 uses the last one twice.
    const KeyFrame& before = i >= 1 ? keys.GetKeyFrame(i - 1) : from;
    const KeyFrame& after = i + 2 < n ? keys.GetKeyFrame(i + 2) : to;
    // All four values are checked before the static casts below; if one is of another class, the
    // value of from is assigned as it stands.
    if (!TQIsValueOf<V>(before.value) || !TQIsValueOf<V>(from.value) || !TQIsValueOf<V>(to.value) ||
        !TQIsValueOf<V>(after.value)) {
        Assign(param, *from.value);
        return;
    }
    auto get = [](const KeyFrame& k) { return static_cast<double>(static_cast<const V*>(k.value)->Get()); };
    const Points p{get(before), get(from), get(to), get(after)};
    const float u = static_cast<float>(TQFraction(from.key, to.key, t));
    // Tension 0 gives s = 0.5 and tension 1 gives 0. For points 0, 0, 10, 0 at u = 0.5 the curve
    // reaches 5.625 with the first and 5 with the second.
    const float s = (1.0f - keys.GetTension()) / 2.0f;
    const V value(Convert(CardinalSpline(p, u, s)));
    Assign(param, value);
}

struct TypeChoice {
    CTQKeyFrameable::Creator create;
    CTQKeyFrameable::Interpolator interpolate;
};

// In the order of the supported types.
constexpr TypeChoice kChoices[] = {
    {&TQCreateKeyFrame<Data::CTQInt>, &Spline<Data::CTQInt, &ToInt>},
    {&TQCreateKeyFrame<Data::CTQUInt>, &Spline<Data::CTQUInt, &ToUInt>},
    {&TQCreateKeyFrame<Data::CTQFloat>, &Spline<Data::CTQFloat, &ToFloat>},
};

} // namespace

CCatmullRomController::CCatmullRomController(IEntityFactory* factory) : CTQController(factory)
{
    // The position of a type here is its index into kChoices, so a new type goes into both at the
    // same place.
    m_supportedTypes.Add(Data::CTQType<Data::CTQInt>::Instance());
    m_supportedTypes.Add(Data::CTQType<Data::CTQUInt>::Instance());
    m_supportedTypes.Add(Data::CTQType<Data::CTQFloat>::Instance());
    auto* group = new CTQGizmo("params");
    AddParam(group);
    group->Add(new CTQParam(&m_CTension, "Tension"));
}

const Data::CTQString& CCatmullRomController::GetTypeName() const
{
    static const Data::CTQString type(kTypeName);
    return type;
}

void CCatmullRomController::Attach(CTQParam* param)
{
    CTQController::Attach(param);
    const int match = MatchSupportedType();
    // A negative match clears both pointers, so nothing chosen for an earlier parameter is used on
    // this one.
    SetCreator(match < 0 ? nullptr : kChoices[match].create);
    m_pInterpolate = match < 0 ? nullptr : kChoices[match].interpolate;
}

bool CCatmullRomController::Update(const int* timeMs)
{
    if (m_pInterpolate) Evaluate(*timeMs, m_pParam, this, m_pInterpolate);
    return true;
}
