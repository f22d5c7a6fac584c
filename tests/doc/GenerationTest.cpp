// The generation thread with real threads: real effects for the pictures, and a
// small effect that exists only here and waits until it is told to go on or to
// stop, so the stages can be driven without timing guesses.
#include "doc/Generation.h"
#include "TestSupport.h"
#include "base/Log.h"
#include "effects/Effects.h"
#include "engine/FilterRegistry.h"
#include "engine/Pipeline.h"
#include "imaging/DADC.h"
#include "imaging/DadcPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int WAIT_TYPE = 65; // registered over Pixelize for the tests that need it

std::atomic<bool> g_bStarted{false};
std::atomic<bool> g_bGoOn{false};

// Shows progress, then waits until it may go on or is asked to stop.
class CWaitForTest : public CFilterOf<CWaitForTest, WAIT_TYPE> {
public:
    CWaitForTest() { SetTableDefaults(); }
    const char* GetName() const override { return "Pixelize"; }
    const CFilterInfo& Info() const override {
        static const CFilterInfo info;
        return info;
    }
    void Describe(CParamTable& t) override { t.Int("m_iNumXTiles", m_iNumXTiles, 50); }
    bool IsAvailable() const override { return true; }
    bool Apply(FilterContext& ctx) override {
        SetPercent(ctx.progress, 0, 100, 37, "Waiting");
        g_bStarted = true;
        const auto tEnd = std::chrono::steady_clock::now() + 20s;
        while (!g_bGoOn && !ctx.AbortRequested() && std::chrono::steady_clock::now() < tEnd)
            std::this_thread::sleep_for(1ms);
        ctx.pdcFil->GetDC()->FillSolidRect(0, 0, ctx.pdcFil->Width(), ctx.pdcFil->Height(),
                                           RGB(10, 200, 30));
        return !ctx.AbortRequested();
    }
    int m_iNumXTiles = 0;
};

std::unique_ptr<CFilter> MakeWait() {
    return std::make_unique<CWaitForTest>();
}

// A picture whose every pixel differs from its neighbours.
std::unique_ptr<CDADC> MakeOriginal(int w, int h) {
    auto p = std::make_unique<CDADC>(SIZE{w, h});
    for (int y = 0; y < h; ++y) {
        std::uint8_t* q = p->Row(y);
        for (int x = 0; x < w; ++x, q += 3) {
            q[0] = static_cast<std::uint8_t>(x * 7 + y);
            q[1] = static_cast<std::uint8_t>(y * 5 + x * x);
            q[2] = static_cast<std::uint8_t>((x ^ y) * 3);
        }
    }
    return p;
}

bool SameBits(const CDADC& a, const CDADC& b) {
    return a.Size() == b.Size() && std::memcmp(a.Bits(), b.Bits(), a.ImageBytes()) == 0;
}

// The document's side: records what it receives and in which order.
class CFakeClient : public IGenerationClient {
public:
    void TakeResult(std::unique_ptr<CDADC> pResult) override {
        m_sEvents += 'R';
        m_pResult = std::move(pResult);
    }
    void DoGenerationEndedAction(bool bAborted) override {
        m_sEvents += bAborted ? 'A' : 'E';
        if (m_fnOnEnd) m_fnOnEnd();
    }
    std::string m_sEvents;
    std::unique_ptr<CDADC> m_pResult;
    std::function<void()> m_fnOnEnd;
};

class Generation : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InstallEffects(); }
    void SetUp() override {
        g_bStarted = false;
        g_bGoOn = false;
        TheLogger().Reset();
    }
    void TearDown() override {
        g_bGoOn = true;
        InstallEffects();
        TheLogger().Reset();
    }
    static void UseWaitEffect() {
        static const CFilterCreator wait{WAIT_TYPE, MakeWait};
        SetFilterCreators(&wait, 1);
    }
    // The UI thread's timer: polls until an end has been processed.
    static bool PollToEnd(CGenerationThread& gen) {
        const auto tEnd = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < tEnd) {
            if (gen.Poll()) return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    static bool WaitFor(const std::atomic<bool>& b) {
        const auto tEnd = std::chrono::steady_clock::now() + 20s;
        while (!b && std::chrono::steady_clock::now() < tEnd)
            std::this_thread::sleep_for(1ms);
        return b;
    }

    CScopedSink m_Sink;
};

struct CRenderCase {
    int iType;
    int iAA;
    CMixRecord mix;
};

TEST_F(Generation, FinishedRunHandsOverWhatTheCallingThreadWouldRender) {
    const CRenderCase aCases[] = {
        {84, 1, {0, 50, 50}}, // Sepia, no mix: the plain copy
        {84, 2, {7, 60, 40}}, // Sepia, anti-aliased and mixed
        {54, 4, {3, 50, 50}}, // Motion Blur
    };
    auto pOrg = MakeOriginal(61, 43);
    for (const CRenderCase& c : aCases) {
        SCOPED_TRACE(c.iType * 10 + c.iAA);
        CGenerationThread gen;
        CFakeClient client;
        CFilSpec spec;
        spec.SetFilter(c.iType, true);
        spec.m_uSeed = 4321;
        spec.m_Mix = c.mix;
        ASSERT_TRUE(gen.StartGeneration(client, spec, pOrg.get(), c.iAA, nullptr));
        EXPECT_TRUE(gen.IsRunning());
        ASSERT_TRUE(PollToEnd(gen));
        EXPECT_FALSE(gen.IsRunning());
        EXPECT_EQ(gen.CurrentPercent(), 101);
        EXPECT_EQ(client.m_sEvents, "RE"); // the picture first, then the end processing
        ASSERT_TRUE(client.m_pResult);
        EXPECT_EQ(spec.Context().pdcDrw, nullptr); // no pointer left to the handed surface

        CFilSpec ref(spec);
        CDADC work(SIZE{61 * c.iAA, 43 * c.iAA}), result(SIZE{61, 43});
        ASSERT_TRUE(ref.SetDCs(&result, &work, pOrg.get(), nullptr));
        ASSERT_TRUE(ref.Apply());
        ASSERT_TRUE(ref.MixResult());
        EXPECT_TRUE(SameBits(*client.m_pResult, result));
        EXPECT_FALSE(TheLogger().HasPending()) << TheLogger().PendingText();
    }
    EXPECT_TRUE(m_Sink.TakeTexts().empty());
}

TEST_F(Generation, StopDuringTheEffectEndsAbortedAndGivesTheSurfaceBack) {
    UseWaitEffect();
    CGenerationThread gen;
    CFakeClient client;
    CFilSpec spec;
    spec.SetFilter(WAIT_TYPE, true);
    auto pOrg = MakeOriginal(37, 23); // a size no other test uses
    ASSERT_TRUE(gen.StartGeneration(client, spec, pOrg.get(), 2, nullptr));
    const CDADC* pWork = spec.Context().pdcFil;
    ASSERT_TRUE(WaitFor(g_bStarted));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(gen.Poll());
    EXPECT_TRUE(gen.IsRunning());
    EXPECT_EQ(gen.CurrentPercent(), 37);
    EXPECT_EQ(gen.StatusText(), "Waiting");
    EXPECT_EQ(client.m_sEvents, "");

    gen.RequestStop();
    ASSERT_TRUE(PollToEnd(gen));
    EXPECT_EQ(client.m_sEvents, "A"); // aborted: the view keeps its picture
    EXPECT_FALSE(client.m_pResult);
    EXPECT_FALSE(gen.AbortRequested());
    EXPECT_EQ(gen.CurrentPercent(), 101);
    // The pool hands out the same surface again: it was given back.
    CDADC* pAgain = DadcPool().AcquireBySize(SIZE{74, 46});
    EXPECT_EQ(pAgain, pWork);
    DadcPool().Release(pAgain);
    EXPECT_TRUE(m_Sink.TakeTexts().empty());
}

TEST_F(Generation, StopDuringTheMixIsDropped) {
    CGenerationThread gen;
    CFakeClient client;
    CFilSpec spec;
    spec.SetFilter(84, true);
    spec.m_Mix = {7, 50, 50};
    std::atomic<bool> bAtMix{false}, bStopped{false};
    gen.SetBeforeMixHookForTest([&] {
        bAtMix = true;
        WaitFor(bStopped);
    });
    auto pOrg = MakeOriginal(40, 30);
    ASSERT_TRUE(gen.StartGeneration(client, spec, pOrg.get(), 2, nullptr));
    ASSERT_TRUE(WaitFor(bAtMix));
    EXPECT_EQ(gen.StatusText(), "Mixing...");
    gen.RequestStop();
    EXPECT_TRUE(gen.AbortRequested());
    bStopped = true;
    ASSERT_TRUE(PollToEnd(gen));
    EXPECT_EQ(client.m_sEvents, "RE");
    EXPECT_TRUE(client.m_pResult);
    EXPECT_FALSE(gen.AbortRequested());
}

TEST_F(Generation, SecondStartWhileRunningIsRefusedAndLeavesTheFirstAlone) {
    UseWaitEffect();
    CGenerationThread gen;
    CFakeClient client, other;
    CFilSpec spec, spec2;
    spec.SetFilter(WAIT_TYPE, true);
    spec2.SetFilter(84, true);
    auto pOrg = MakeOriginal(30, 20);
    ASSERT_TRUE(gen.StartGeneration(client, spec, pOrg.get(), 1, nullptr));
    ASSERT_TRUE(WaitFor(g_bStarted));
    const FilterContext before = spec.Context();

    EXPECT_FALSE(gen.StartGeneration(other, spec2, pOrg.get(), 1, nullptr));
    EXPECT_FALSE(gen.StartGeneration(other, spec, pOrg.get(), 2, nullptr));
    EXPECT_FALSE(gen.Begin(other, spec));
    EXPECT_EQ(m_Sink.TakeTexts(), std::vector<std::string>(3, "BFT:A thread is already running"));
    // The running specification was not re-pointed and nothing was borrowed.
    EXPECT_EQ(spec.Context().pdcFil, before.pdcFil);
    EXPECT_EQ(spec.Context().pdcDrw, before.pdcDrw);
    EXPECT_EQ(spec2.Context().pdcFil, nullptr);

    g_bGoOn = true;
    ASSERT_TRUE(PollToEnd(gen));
    EXPECT_EQ(client.m_sEvents, "RE");
    EXPECT_EQ(other.m_sEvents, "");
}

// The end processing runs a nested event loop (a modal question): the timer's
// Poll returns at once, and a generation begun from there starts clean even
// though the one that ended was aborted.
TEST_F(Generation, EndProcessingCanPollAndBeginTheNextImage) {
    UseWaitEffect();
    CGenerationThread gen;
    CFakeClient client;
    CFilSpec spec, next;
    spec.SetFilter(WAIT_TYPE, true);
    next.SetFilter(84, true);
    auto pOrg = MakeOriginal(32, 24);
    std::vector<bool> vNestedPolls;
    client.m_fnOnEnd = [&] {
        if (client.m_sEvents != "A") return;
        vNestedPolls.push_back(gen.Poll());
        EXPECT_FALSE(gen.IsRunning());
        EXPECT_TRUE(gen.StartGeneration(client, next, pOrg.get(), 1, nullptr));
        vNestedPolls.push_back(gen.Poll());
        const auto tEnd = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < tEnd && gen.CurrentPercent() < 100)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(20ms); // let it finish if it can
        vNestedPolls.push_back(gen.Poll());
    };
    ASSERT_TRUE(gen.StartGeneration(client, spec, pOrg.get(), 1, nullptr));
    ASSERT_TRUE(WaitFor(g_bStarted));
    gen.RequestStop();
    ASSERT_TRUE(PollToEnd(gen));
    EXPECT_EQ(vNestedPolls, std::vector<bool>(3, false));
    EXPECT_EQ(client.m_sEvents, "A");
    EXPECT_TRUE(gen.IsRunning()); // the next image, not yet processed
    ASSERT_TRUE(PollToEnd(gen));
    EXPECT_EQ(client.m_sEvents, "ARE"); // finished, not hit by the old stop
    EXPECT_FALSE(gen.IsRunning());
}

TEST_F(Generation, StopBetweenImagesOfARunStopsTheNextOne) {
    CGenerationThread gen;
    CFakeClient client;
    gen.RequestStop(); // idle: nothing to stop
    EXPECT_FALSE(gen.AbortRequested());
    gen.RequestStop(true); // a multiple-image run is under way
    EXPECT_TRUE(gen.AbortRequested());
    CFilSpec spec;
    spec.SetFilter(84, true);
    auto pOrg = MakeOriginal(50, 40);
    ASSERT_TRUE(gen.StartGeneration(client, spec, pOrg.get(), 1, nullptr));
    ASSERT_TRUE(PollToEnd(gen));
    EXPECT_EQ(client.m_sEvents, "A");
    EXPECT_FALSE(gen.AbortRequested());
}

// A failed effect that was not stopped still ends as finished, with no new
// picture; its error stays pending for the end processing to show.
TEST_F(Generation, FailedEffectEndsWithoutAPictureAndItsErrorPending) {
    CGenerationThread gen;
    CFakeClient client;
    CFilSpec spec;
    spec.SetFilter(84, true);
    auto pOrg = MakeOriginal(20, 10);
    ASSERT_TRUE(gen.StartGeneration(client, spec, pOrg.get(), 3, nullptr)); // no such level
    ASSERT_TRUE(PollToEnd(gen));
    EXPECT_EQ(client.m_sEvents, "E");
    EXPECT_FALSE(client.m_pResult);
    EXPECT_TRUE(TheLogger().HasPending());
    EXPECT_TRUE(m_Sink.TakeTexts().empty()); // the worker shows no box of its own
}

TEST_F(Generation, StartWithoutSurfacesSaysSoAndBorrowsNothing) {
    CGenerationThread gen;
    CFakeClient client;
    CFilSpec spec;
    spec.SetFilter(84, true);
    EXPECT_FALSE(gen.StartGeneration(client, spec, nullptr, 1, nullptr));
    auto pOrg = MakeOriginal(29, 17);
    EXPECT_FALSE(gen.StartGeneration(client, spec, pOrg.get(), 0, nullptr)); // a 0 x 0 surface
    // The surface's own complaints come in between.
    const auto texts = m_Sink.TakeTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.front().rfind("ERROR, RFIT:\nmissing DCs, Org=", 0), 0u) << texts.front();
    EXPECT_EQ(texts.back().rfind("RFIT:GetDADC= ", 0), 0u) << texts.back();
    EXPECT_NE(texts.back().find(" , a bad pointer."), std::string::npos);
    EXPECT_FALSE(gen.IsRunning());
    EXPECT_EQ(client.m_sEvents, "");
    EXPECT_EQ(&TheGenerationThread(), &TheGenerationThread());
}

TEST_F(Generation, EnoughMemoryReadsTheAvailableMemory) {
    CTempDir dir;
    struct CCase {
        const char* pszMeminfo; // nullptr: no such file
        bool bEnough;
    };
    const CCase aCases[] = {
        {"MemTotal:       16000000 kB\nMemFree:  100 kB\nMemAvailable:   300 kB\n", true},
        {"MemTotal:       16000000 kB\nMemFree:  900 kB\nMemAvailable:   100 kB\n", false},
        {"MemTotal:       16000000 kB\nMemFree:  244 kB\n", false}, // 249,856 bytes
        {"MemTotal:       16000000 kB\nMemFree:  245 kB\n", true},  // 250,880 bytes
        {nullptr, true},
    };
    int i = 0;
    for (const CCase& c : aCases) {
        const std::string szFile = dir.File("meminfo" + std::to_string(i++));
        if (c.pszMeminfo) std::ofstream(szFile) << c.pszMeminfo;
        EXPECT_EQ(EnoughMemory(szFile.c_str()), c.bEnough) << szFile;
        const auto texts = m_Sink.TakeTexts();
        if (c.bEnough)
            EXPECT_TRUE(texts.empty());
        else
            EXPECT_EQ(texts, std::vector<std::string>{
                                 "You are running low on memory. Close some image \nsequencies "
                                 "(or close other applications) in order\nto free up some "
                                 "memory.\n"});
    }
    EXPECT_EQ(AvailablePhysicalMemory(dir.File("meminfo0").c_str()), 300 * 1024);
    EXPECT_GT(AvailablePhysicalMemory(), 0);
    EXPECT_TRUE(EnoughMemory());
}

} // namespace
