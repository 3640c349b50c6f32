// The parts of the resource layer that need no device: the registry, events, public
// render targets and render-target references.
#include "IO/CTQLog.h"
#include "engine/resources/CTQEvent.h"
#include "engine/resources/CTQRenderTargetRef.h"
#include "engine/resources/PublicRenderTargets.h"
#include "engine/resources/RenderTarget.h"
#include "engine/resources/RessourceManager.h"
#include "engine/resources/TextureManager.h"

#include "support/ExceptionText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace quarn;
using pallomir::test::Failure;
using Tolvark::Data::CTQString;

namespace {

// A resource that needs neither file nor device. Its size is whatever the test gives it, so totals
// can be worked out by hand, and `unloads` shows how often the registry has unloaded it.
struct Counted : Ressource {
    explicit Counted(const char* name, std::uint32_t size = 10) : Ressource(name), m_uSize(size) {}
    std::uint32_t GetSize() const override { return m_uSize; }
    bool Load() override { return m_bLoaded = true; }
    void Unload() override
    {
        ++unloads;
        m_bLoaded = false;
    }
    std::uint32_t m_uSize;
    int unloads = 0;
};

// Requesting a missing name creates an entry of the default size 10. The pointer returned by
// RegisterRessource turns into the bool result, so null would mean failure.
struct Registry : RessourceManager<Counted> {
    bool RequestRessource(const Name& name) override
    {
        return HasRessource(name) || RegisterRessource(std::make_unique<Counted>(name.c_str()), false);
    }
};

// Closes the logs before reading, so that the latest lines are in the file.
std::string Log(const char* file)
{
    Tolvark::IO::CTQLog::Instance().CloseAll();
    return pallomir::test::ReadFile(file);
}

} // namespace

TEST(RessourceManager, RegistersReplacesAndCountsSizes)
{
    Registry registry;
    auto first = std::make_unique<Counted>("a.jpg", 100);
    // The registry takes ownership below, so a bare pointer is kept for comparing.
    Counted* a = first.get();
    EXPECT_EQ(registry.RegisterRessource(std::move(first), false), a);
    // A taken name keeps its entry unless replacing is asked for.
    EXPECT_EQ(registry.RegisterRessource(std::make_unique<Counted>("a.jpg", 7), false), a);
    EXPECT_EQ(registry.GetTotalSize(), 100u);
    // Replacing takes the old size out of the total: 30, not 130. After this `a` serves only as an
    // address to compare and must not be dereferenced.
    Counted* b = registry.RegisterRessource(std::make_unique<Counted>("a.jpg", 30), true);
    EXPECT_NE(b, a);
    EXPECT_EQ(registry.GetTotalSize(), 30u);
    // Names are exact: another letter case is another entry.
    registry.RequestRessource("A.jpg");
    EXPECT_EQ(registry.GetCount(), 2u);

    // Unregistering unloads the resource once and hands ownership back. `back` keeps the object
    // alive, which the second attempt below relies on when its name goes into the error text.
    std::unique_ptr<Counted> back = registry.UnregisterRessource(b);
    EXPECT_EQ(back.get(), b);
    EXPECT_EQ(b->unloads, 1);
    EXPECT_FALSE(registry.HasRessource("a.jpg"));
    EXPECT_EQ(Failure([&] { registry.UnregisterRessource(b); }),
              "[quarn]: Tried to unregister unknown Ressource: a.jpg");
}

TEST(RessourceManager, UnknownNamesAreLoggedAndFreeNamesCount)
{
    Registry registry;
    EXPECT_EQ(registry.GetRessource("nothing.png"), nullptr);
    EXPECT_NE(Log("Error.log").find("[quarn]: Requested unknown Ressource: nothing.png.\r\n"),
              std::string::npos);

    EXPECT_EQ(registry.MakeFreeName("rt").Str(), "rt");
    registry.RequestRessource("rt");
    registry.RequestRessource("rt2");
    // A free name comes back unchanged, as above. With "rt" and "rt2" both taken, the first free
    // number is 3.
    EXPECT_EQ(registry.MakeFreeName("rt").Str(), "rt3");

    registry.ClearAll();
    EXPECT_EQ(registry.GetCount(), 0u);
    EXPECT_EQ(registry.GetTotalSize(), 0u);
    EXPECT_FALSE(registry.HasRessource("rt"));
}

TEST(CTQEvent, HandlersRunInOrderAndMayLeaveWhileRaised)
{
    CTQEvent<GenericEventArgs<CTQString>> event;
    std::vector<std::string> seen;
    // Declared before the first handler because that handler captures it by reference; the real
    // ticket is filled in only after the second Subscribe.
    CTQEvent<GenericEventArgs<CTQString>>::Ticket second = 0;
    const auto first = event.Subscribe([&](const auto& args) {
        seen.push_back("1:" + args.value.Str());
        event.Unsubscribe(second);
    });
    second = event.Subscribe([&](const auto& args) { seen.push_back("2:" + args.value.Str()); });
    // The first handler removes the second while the event is being raised, and the second must
    // then be skipped in that same round, so "2:x" does not appear. By the time "y" is raised no
    // handler is left.
    event.Raise({"x"});
    event.Unsubscribe(first);
    event.Raise({"y"});
    EXPECT_EQ(seen, (std::vector<std::string>{"1:x"}));
    EXPECT_EQ(event.GetHandlerCount(), 0u);
}

TEST(PublicRenderTargets, ListsTargetsRaisesEventsAndReferencesResolveByName)
{
    PublicRenderTargets& list = PublicRenderTargets::Instance();
    std::vector<std::string> events;
    const auto added =
        list.OnAdded().Subscribe([&](const auto& a) { events.push_back("+" + a.value.Str()); });
    const auto removed =
        list.OnRemoved().Subscribe([&](const auto& a) { events.push_back("-" + a.value.Str()); });

    quarn::Data::CTQRenderTargetRef reference;
    EXPECT_STREQ(reference.GetRange(), "");
    {
        // Without a device the targets stay uncreated, but they keep their names.
        RenderTarget glow, blur;
        glow.Create("Glow", 8, 8, false);
        blur.Create("Blur", 8, 8, false);
        EXPECT_FALSE(glow.IsCreated());
        glow.SetPublic(true);
        blur.SetPublic(true);
        // Names are joined with commas in the order in which the targets were made public.
        EXPECT_STREQ(reference.GetRange(), "Glow,Blur");

        // Lookup ignores letter case, so "glow" finds "Glow", but the reference gives back the
        // text exactly as it was set.
        reference.FromString("glow");
        EXPECT_EQ(reference.Resolve(), &glow);
        EXPECT_STREQ(reference.ToString(), "glow");
        std::unique_ptr<Tolvark::Data::IObject> copy(reference.Clone());
        EXPECT_TRUE(copy->Equals(reference));
        EXPECT_EQ(copy->GetName(), nullptr);
        // Withdrawing `blur` raises its event now. When the block ends, `blur` is destroyed first
        // without a second event, and then `glow`, still public, raises "-Glow".
        blur.SetPublic(false);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"+Glow", "+Blur", "-Blur", "-Glow"}));
    // The reference holds a name and not a pointer, so once the target is destroyed it resolves to
    // null.
    EXPECT_EQ(reference.Resolve(), nullptr);
    EXPECT_STREQ(reference.GetType()->GetName(), "class quarn::Data::CTQRenderTargetRef");
    EXPECT_EQ(Failure([&] { reference.SetRange("x"); }), "Not supported!");
    // The list is a singleton that outlives this test, while the handlers capture the local
    // `events`; they have to be removed before it goes out of scope.
    list.OnAdded().Unsubscribe(added);
    list.OnRemoved().Unsubscribe(removed);
}

TEST(TextureManager, ExistsOnlyWhileMadeAndNeedsItsPictureBuiltIn)
{
    // GetTextureManager only looks, whereas Instance creates. This first check therefore needs
    // every earlier test in the program to have released the manager.
    EXPECT_EQ(GetTextureManager(), nullptr);
    TextureManager& manager = TextureManager::Instance();
    EXPECT_EQ(GetTextureManager(), &manager);
    // This program holds no loader picture: logged, and no texture.
    EXPECT_FALSE(manager.RegisterLoaderPicture());
    EXPECT_FALSE(manager.HasRessource("<INTERNAL>loader"));
    EXPECT_NE(Log("Error.log").find("loader picture"), std::string::npos);
    TextureManager::Release();
    EXPECT_EQ(GetTextureManager(), nullptr);
}
