// The background render behind the dialog previews: of requests made in quick
// succession only the newest delivers, and with its own picture; a stopped or
// cancelled request delivers nothing, even when its thread reports late; the
// runner's end waits for a render in the middle of its work.
#include "common/PreviewRunner.h"
#include "common/PreviewRender.h"
#include "engine/FilterRegistry.h"
#include "engine/Pipeline.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using ui::CPreviewRunner;

namespace {

std::unique_ptr<CDADC> MakePicture(int w, int h) {
    auto p = std::make_unique<CDADC>(SIZE{w, h});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* q = p->Row(y) + x * 3;
            q[0] = std::uint8_t(x * 4), q[1] = std::uint8_t(y * 5), q[2] = std::uint8_t(x + y);
        }
    return p;
}

CFilSpec SpecOf(const char* pszName, unsigned uSeed) {
    CFilSpec spec;
    spec.SetFilter(GetFilterTypeFromName(pszName), false);
    spec.m_uSeed = uSeed;
    spec.m_Mix = {0, 50, 50};
    return spec;
}

// The same render on this thread, for comparison.
QImage RenderHere(const CFilSpec& spec, const CDADC& in, int iAA) {
    CFilSpec copy(spec);
    CRenderContext context;
    bool bApplied = false;
    return ui::RenderPreview(copy, in, iAA, context, bApplied);
}

struct CDelivery {
    int iJob;
    QImage image;
};

class PreviewRunnerTest : public testing::Test {
protected:
    void SetUp() override {
        m_pImage = MakePicture(64, 48);
        Watch(m_Runner);
    }
    void Watch(CPreviewRunner& runner) {
        QObject::connect(&runner, &CPreviewRunner::Finished, [this](int iJob, const QImage& image) {
            m_vDelivered.push_back({iJob, image});
        });
    }
    void Settle() {
        QTRY_VERIFY_WITH_TIMEOUT(!m_Runner.IsRendering(), 20000);
        QApplication::processEvents();
    }

    std::unique_ptr<CDADC> m_pImage;
    const CFilSpec m_A = SpecOf("Mondrian", 11);
    const CFilSpec m_B = SpecOf("Pixelize", 12);
    const CFilSpec m_C = SpecOf("Sepia", 13);
    std::vector<CDelivery> m_vDelivered;
    CPreviewRunner m_Runner;
};

TEST_F(PreviewRunnerTest, OnlyTheNewestOfQuickRequestsDelivers) {
    const int iA = m_Runner.Start(m_A, *m_pImage, 1);
    const int iB = m_Runner.Start(m_B, *m_pImage, 1);
    const int iC = m_Runner.Start(m_C, *m_pImage, 1);
    EXPECT_FALSE(m_Runner.IsLive(iA));
    EXPECT_FALSE(m_Runner.IsLive(iB));
    EXPECT_TRUE(m_Runner.IsLive(iC));
    Settle();
    ASSERT_EQ(m_vDelivered.size(), 1u);
    EXPECT_EQ(m_vDelivered[0].iJob, iC);
    const QImage expected = RenderHere(m_C, *m_pImage, 1);
    ASSERT_FALSE(expected.isNull());
    EXPECT_TRUE(m_vDelivered[0].image == expected);
    EXPECT_FALSE(m_vDelivered[0].image == RenderHere(m_A, *m_pImage, 1));
    // The middle request was replaced before it could start.
    EXPECT_EQ(m_Runner.RendersStarted(), 2);
    EXPECT_FALSE(m_Runner.IsLive(iC));
}

TEST_F(PreviewRunnerTest, CancelledRequestsDeliverNothing) {
    const int iA = m_Runner.Start(m_A, *m_pImage, 2);
    const int iB = m_Runner.Start(m_B, *m_pImage, 2);
    m_Runner.Cancel();
    EXPECT_FALSE(m_Runner.IsLive(iA));
    EXPECT_FALSE(m_Runner.IsLive(iB));
    Settle();
    EXPECT_TRUE(m_vDelivered.empty());
    EXPECT_EQ(m_Runner.RendersStarted(), 1);
}

// Stop waits for the thread, whose report is still queued: it must not pass
// for the report of the render started next.
TEST_F(PreviewRunnerTest, StoppedRenderReportingLateIsDropped) {
    m_Runner.Start(m_A, *m_pImage, 2);
    m_Runner.Stop();
    EXPECT_FALSE(m_Runner.IsRendering());
    const int iC = m_Runner.Start(m_C, *m_pImage, 2);
    Settle();
    ASSERT_EQ(m_vDelivered.size(), 1u);
    EXPECT_EQ(m_vDelivered[0].iJob, iC);
    EXPECT_TRUE(m_vDelivered[0].image == RenderHere(m_C, *m_pImage, 2));
}

TEST_F(PreviewRunnerTest, DestroyedMidRenderWaitsForItsThread) {
    const std::unique_ptr<CDADC> pLarge = MakePicture(1200, 900);
    auto pRunner = std::make_unique<CPreviewRunner>();
    Watch(*pRunner);
    pRunner->Start(m_A, *pLarge, 4);
    ASSERT_TRUE(pRunner->IsRendering());
    pRunner.reset(); // a thread left running would end the program here
    QApplication::processEvents();
    EXPECT_TRUE(m_vDelivered.empty());
}

} // namespace
