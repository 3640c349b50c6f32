#pragma once
// "Mixer (int)" and "Mixer (float)": combine two values of their own, "Src1" and "Src2"
// (usually driven by further controllers), into the parameter they drive. Each operand is
// chosen by its operation ("SourceVal", "DstVal", "Zero", "One", "Weight"), weighted by
// 1 - "Weight" and "Weight", and the two are mixed by "Mixing Op". Time plays no part.
#include "Controllers/TQControllerMath.h"
#include "Data/CTQEnum.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQController.h"
#include "DemoSys/CTQGizmo.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

// The name of a mixer's value type as it appears in its type name.
template <class T> struct TQMixerValueName;
template <> struct TQMixerValueName<std::int32_t> {
    static constexpr const char* value = "int";
};
template <> struct TQMixerValueName<float> {
    static constexpr const char* value = "float";
};

template <class V>
class CMixerController : public Tolvark::DemoSys::CTQController<CMixerController<V>>,
                         public Tolvark::DemoSys::CTQAnimatable {
    using Base = Tolvark::DemoSys::CTQController<CMixerController<V>>;
    using T = typename V::ValueType;
    static constexpr bool kInteger = std::is_integral_v<T>;

public:
    enum EOperand { kSourceVal, kDstVal, kZero, kOne, kWeight };
    enum EMixing { kAdd, kSub, kMul, kDiv, kMin, kMax };

    explicit CMixerController(Tolvark::DemoSys::IEntityFactory* factory) : Base(factory)
    {
        this->m_supportedTypes.Add(Tolvark::Data::CTQType<V>::Instance());
        FillOperands(m_CSrc1Op);
        FillOperands(m_CSrc2Op);
        m_CSrc2Op.SetKey(kDstVal);
        m_CMixingOp.AddEntry(kAdd, "Add");
        m_CMixingOp.AddEntry(kSub, "Sub");
        m_CMixingOp.AddEntry(kMul, "Mul");
        m_CMixingOp.AddEntry(kDiv, "Div");
        m_CMixingOp.AddEntry(kMin, "Min");
        m_CMixingOp.AddEntry(kMax, "Max");
        using Tolvark::DemoSys::CTQParam;
        auto* basic = new Tolvark::DemoSys::CTQGizmo("Basic Parameters");
        AddParam(basic);
        basic->Add(new CTQParam(&m_CSrc1, "Src1"));
        basic->Add(new CTQParam(&m_CSrc2, "Src2"));
        basic->Add(new CTQParam(&m_CWeight, "Weight", "[0.0,1.0]"));
        auto* modi = new Tolvark::DemoSys::CTQGizmo("Modi");
        AddParam(modi);
        modi->Add(new CTQParam(&m_CSrc1Op, "Src1 Op"));
        modi->Add(new CTQParam(&m_CSrc2Op, "Src2 Op"));
        modi->Add(new CTQParam(&m_CMixingOp, "Mixing Op"));
    }

    const Tolvark::Data::CTQString& GetTypeName() const override
    {
        static const Tolvark::Data::CTQString type =
            Tolvark::Data::CTQString("Mixer (") + TQMixerValueName<T>::value + ")";
        return type;
    }
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }

    // The result is written only into a parameter of the mixer's own value type.
    void Attach(Tolvark::DemoSys::CTQParam* param) override
    {
        Base::Attach(param);
        m_bMatched = this->MatchSupportedType() == 0;
    }

    bool Update(const int*) override
    {
        if (!m_bMatched) return true;
        static_cast<V*>(this->m_pParam->GetObj())->Set(Mix());
        this->m_pParam->Notify();
        return true;
    }

    // The mixed value of the current parameters.
    T Mix() const
    {
        const double w = m_CWeight.Get();
        const double a = (1.0 - w) * Operand(m_CSrc1Op.GetKey());
        const double b = w * Operand(m_CSrc2Op.GetKey());
        if constexpr (kInteger)
            return Tolvark::DemoSys::TQSaturateInt32(Combine<std::int64_t>(Trunc(a), Trunc(b)));
        else
            return Combine<float>(static_cast<float>(a), static_cast<float>(b));
    }

private:
    static void FillOperands(Tolvark::Data::CTQEnum& op)
    {
        op.AddEntry(kSourceVal, "SourceVal");
        op.AddEntry(kDstVal, "DstVal");
        op.AddEntry(kZero, "Zero");
        op.AddEntry(kOne, "One");
        op.AddEntry(kWeight, "Weight");
    }

    static std::int64_t Trunc(double v) { return Tolvark::DemoSys::TQTruncToInt32(v); }

    double Operand(int op) const
    {
        switch (op) {
        case kSourceVal:
            return static_cast<double>(m_CSrc1.Get());
        case kDstVal:
            return static_cast<double>(m_CSrc2.Get());
        case kOne:
            return 1.0;
        case kWeight:
            return kInteger ? static_cast<double>(Trunc(m_CWeight.Get())) : m_CWeight.Get();
        default:
            return 0.0;
        }
    }

    // Integers are combined in 64 bits, so no operation overflows before the result is
    // pinned to the value range; a division by 0 gives 0.
    template <class N> N Combine(N a, N b) const
    {
        switch (m_CMixingOp.GetKey()) {
        case kSub:
            return a - b;
        case kMul:
            return a * b;
        case kDiv:
            return b == N(0) ? N(0) : a / b;
        case kMin:
            return std::min(a, b);
        case kMax:
            return std::max(a, b);
        default:
            return a + b;
        }
    }

    V m_CSrc1;
    V m_CSrc2;
    Tolvark::Data::CTQFloat m_CWeight;
    Tolvark::Data::CTQEnum m_CSrc1Op;
    Tolvark::Data::CTQEnum m_CSrc2Op;
    Tolvark::Data::CTQEnum m_CMixingOp;
    bool m_bMatched = false;
};

using CIntMixerController = CMixerController<Tolvark::Data::CTQInt>;
using CFloatMixerController = CMixerController<Tolvark::Data::CTQFloat>;
