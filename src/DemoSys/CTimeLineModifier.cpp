/*
 * Plays a nested time line inside an item, optionally drawing it into a texture. SetOwner
 * registers the inner time line with the demo and creates the render target; the destructor gives
 * the registration back. On each Update, InnerTime maps the item's local time into the range from
 * start to end according to the play type, and the inner time line is updated at the result.
 */
#include "DemoSys/CTimeLineModifier.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQDemo.h"
#include "DemoSys/CTQGizmo.h"
#include "DemoSys/IDemoHost.h"

#include <cmath>
#include <cstdint>

using namespace Tolvark;
using namespace Tolvark::DemoSys;

CTimeLineModifier::CTimeLineModifier(IEntityFactory* factory) : CTQModifier(factory)
{
    m_CEnd = 5000;
    m_CPlayType.AddEntry(ONCE, "Once");
    m_CPlayType.AddEntry(LOOP, "Loop");
    m_CPlayType.AddEntry(REVLOOP, "RevLoop");
    m_CPlayType.AddEntry(PINGPONG, "PingPong");
    m_CPlayType.AddEntry(STRETCH, "Stretch");
    m_CSize.AddEntry(1, "Screenresolution");
    const char* sides[] = {"8x8", "16x16", "32x32", "64x64", "128x128", "256x256", "512x512", "1024x1024"};
    // The keys run from 2 to 256 and OnSize multiplies them by 4: i = 2 gives key 8 and 32 texels
    // a side, which is the preset below and the size SetOwner creates. A change here must keep the
    // three in step.
    for (int i = 0; i < 8; ++i)
        m_CSize.AddEntry(2 << i, sides[i]);
    m_CSize.SetKey(8);

    auto* general = new CTQGizmo("General");
    AddParam(general);
    general->Add(new CTQParam(&m_CStart, "Starting Time", "[0,]"));
    general->Add(new CTQParam(&m_CEnd, "End Time", "[0,]"));
    general->Add(new CTQParam(&m_CPlayType, "Play-Type"));
    auto* target = new CTQGizmo("Rendertarget Handling");
    AddParam(target);
    target->Add(new CTQParam(&m_CSize, "Size", TQOnChange(this, &CTimeLineModifier::OnSize)));
    target->Add(new CTQParam(&m_CRenderToTexture, "Render To Texture"));
}

CTimeLineModifier::~CTimeLineModifier()
{
    // The demo holds the address of m_CTimeLine, a member of this object, so it has to let go
    // before the member is destroyed. An index below 0 means it was never registered.
    if (m_pOwner && m_iTimeLineIndex >= 0)
        m_pOwner->GetDemo().ReleaseTimeLine(static_cast<unsigned>(m_iTimeLineIndex));
}

const Data::CTQString& CTimeLineModifier::GetTypeName() const
{
    static const Data::CTQString type("Misc\\TimeLine");
    return type;
}

void CTimeLineModifier::SetOwner(IDemoHost* host)
{
    CTQEntity::SetOwner(host);
    // A second call with a host must not register the same time line again.
    if (!host || m_iTimeLineIndex >= 0) return;
    CTQDemo& demo = host->GetDemo();
    if (demo.GetTimeLines().IsEmpty()) throw Data::Exceptions::CTQException("Index out of bounds");
    m_CTimeLine.SetLength(demo.GetTimeLines()[0]->length);
    m_iTimeLineIndex = static_cast<int>(demo.RegisterTimeLine(&m_CTimeLine));
    CreateRenderTarget(32, 32);
}

void CTimeLineModifier::CreateRenderTarget(unsigned width, unsigned height)
{
    // The old target goes first, so its name is free for the new one.
    m_pRenderTarget.reset();
    m_pRenderTarget = TQCreateRenderTargetSlot();
    if (m_pRenderTarget) m_pRenderTarget->Create(kRenderTargetName, width, height);
}

void CTimeLineModifier::OnSize()
{
    if (!m_pOwner) return;
    const int key = m_CSize.GetKey();
    // Key 1 is the screen's size; the others are squares of key x 4 texels.
    const unsigned side = key == 1 ? 0u : static_cast<unsigned>(key) * 4u;
    CreateRenderTarget(side, side);
}

bool CTimeLineModifier::InnerTime(int a, int itemLength, int& p) const
{
    // 64-bit values keep sums such as S + a and 2 * E from overflowing. The examples below use S =
    // 1000 and E = 3000, so L = 2000.
    const std::int64_t S = m_CStart.Get(), E = m_CEnd.Get(), L = E - S;
    const int type = m_CPlayType.GetKey();
    p = 0;
    if (type == STRETCH) {
        // A one-millisecond item would divide by zero: it shows the start.
        const float span = static_cast<float>(itemLength - 1);
        const float f = span > 0 ? static_cast<float>(a) / span : 0.0f;
        // The item's last millisecond lands on E - 1. For an item of 101 ms, a = 50 gives f = 0.5
        // and 2000, and a = 100 gives 2999.
        const std::int64_t value =
            S + static_cast<std::int64_t>(std::trunc(f * static_cast<float>(E - S - 1) + 0.5f));
        p = value < 1 ? 0 : static_cast<int>(value);
        return true;
    }
    if (S >= E) return true; // an empty range plays its inner time line at 0
    const std::int64_t t = S + a;
    switch (type) {
    case ONCE:
        // False tells Update to skip the inner time line: from a = 2000 on, nothing is played.
        if (t >= E) return false;
        p = static_cast<int>(t);
        return true;
    case LOOP:
        // Repeated subtraction of L, done in one step.
        p = static_cast<int>(t >= E ? t - ((t - E) / L + 1) * L : t);
        return true;
    case REVLOOP: {
        // Runs from E - 1 down to S: a = 1999 gives 1000, and a = 2000 gives 999, which is lifted
        // by one length to 2999. The division rounds up so that one step always suffices.
        const std::int64_t r = E - a - 1;
        p = static_cast<int>(r < S ? r + ((S - r + L - 1) / L) * L : r);
        return true;
    }
    case PINGPONG: {
        if (t < E) {
            p = static_cast<int>(t);
            return true;
        }
        const std::int64_t reductions = (t - E) / L;
        const std::int64_t q = t - reductions * L;
        // Even passes run backwards, odd ones forwards. a = 2000 gives 2999 and a = 3999 gives
        // 1000; at a = 4000 one reduction leaves q = 3000, so p is 1000 again and both turning
        // points show twice.
        p = static_cast<int>(reductions % 2 == 0 ? 2 * E - q - 1 : q - L);
        return true;
    }
    default:
        return true;
    }
}

bool CTimeLineModifier::Update(const int* timeMs)
{
    const int start = m_pActiveInterval ? m_pActiveInterval->start : 0;
    // Without an active interval the length is 0, which makes Stretch show its start.
    const int itemLength = m_pActiveInterval ? m_pActiveInterval->end - m_pActiveInterval->start : 0;
    int p = 0;
    if (!InnerTime(*timeMs - start, itemLength, p)) return true;
    // Pops the target again however the inner update ends.
    struct Redirect {
        ITQRenderTargetSlot* target = nullptr;
        ~Redirect()
        {
            if (target) target->Pop();
        }
    } redirect;
    if (m_CRenderToTexture.Get() && m_pRenderTarget && m_pRenderTarget->IsCreated()) {
        m_pRenderTarget->Push();
        // Set only after Push has returned, so a Push that throws is not matched by a Pop.
        redirect.target = m_pRenderTarget.get();
    }
    m_CTimeLine.Update(&p, false);
    return true;
}
