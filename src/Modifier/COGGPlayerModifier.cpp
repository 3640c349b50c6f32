/*
 * Lets the parameters of a single modifier control the shared music player. A file-level counter
 * admits one instance at a time: the constructor takes the place and the destructor gives it back.
 * The file name, playing and volume handlers pass their values to the player, which outlives the
 * modifier and is therefore stopped and emptied on destruction.
 */
#include "Modifier/COGGPlayerModifier.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQParam.h"
#include "Sound/CTQMusicPlayer.h"

#include <algorithm>
#include <atomic>

using namespace Tolvark;
using namespace Tolvark::DemoSys;

namespace {
std::atomic<int> g_instances{0};

// Holds a place in the instance count; the place is given back unless the modifier was
// completed, so a failed construction leaves the count as it was.
class CInstanceSlot {
public:
    // When the place is taken, the count is put back before the throw, because a destructor does
    // not run for an object whose constructor threw.
    CInstanceSlot()
    {
        if (++g_instances > 1) {
            --g_instances;
            throw Data::Exceptions::CTQException("One instance of the OGG player is enough!");
        }
    }
    ~CInstanceSlot()
    {
        if (!m_bKept) --g_instances;
    }
    void Keep() { m_bKept = true; }

private:
    bool m_bKept = false;
};
} // namespace

COGGPlayerModifier::COGGPlayerModifier(IEntityFactory* factory)
    : CTQModifier(factory), m_CPlayer(Sound::CTQMusicPlayer::Instance())
{
    // Until Keep is called, an exception below gives the place back through the slot's destructor.
    // The modifier's own destructor would not run in that case.
    CInstanceSlot slot;
    m_CFileName.SetRange("Ogg Vorbis Files (*.ogg)|*.ogg");
    m_CVolume.Set(100);
    auto* group = new CTQGizmo("Sound Parameters");
    AddParam(group);
    group->Add(new CTQParam(&m_CFileName, "FileName", TQOnChange(this, &COGGPlayerModifier::OnFileName)));
    group->Add(new CTQParam(&m_CPlaying, "Playing", TQOnChange(this, &COGGPlayerModifier::OnPlaying)));
    group->Add(
        new CTQParam(&m_CVolume, "Volume", TQOnChange(this, &COGGPlayerModifier::OnVolume), "[0,100]"));
    slot.Keep();
}

COGGPlayerModifier::~COGGPlayerModifier()
{
    // Comes first, so that the place is given back even if the player throws below.
    --g_instances;
    try {
        if (m_CPlayer.GetState() == Sound::CTQMusicPlayer::STATE_PLAYING) m_CPlayer.Reset();
        m_CPlayer.ReleaseMusic();
    } catch (const Data::Exceptions::CTQException&) {
        // Already on record in the error log; a destructor must not throw.
    }
}

const Data::CTQString& COGGPlayerModifier::GetTypeName() const
{
    static const Data::CTQString type(kTypeName);
    return type;
}

int COGGPlayerModifier::InstanceCount()
{
    return g_instances;
}

void COGGPlayerModifier::OnFileName()
{
    m_CPlayer.Load(m_CFileName.c_str());
}

void COGGPlayerModifier::OnPlaying()
{
    if (m_CPlaying.Get())
        m_CPlayer.Start();
    else
        m_CPlayer.Reset();
}

void COGGPlayerModifier::OnVolume()
{
    // The clamped value is stored back, so the parameter shows what is really used: 130 becomes
    // 100.
    m_CVolume.Set(std::clamp(m_CVolume.Get(), 0, 100));
    // Maps 0 to 100 linearly onto -10000 to 0; 50 gives -5000.
    m_CPlayer.SetVolume(100 * m_CVolume.Get() - 10000);
}
