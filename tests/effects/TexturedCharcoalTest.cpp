// Textured and Charcoal Sketch: the texture is read from the textures folder,
// and a name that is not there still gives a picture on a generated paper,
// with one message in the log.
#include "TileEffectsSupport.h"
#include "base/Log.h"
#include "effects/CharcoalSketch.h"
#include "effects/Effects.h"
#include "effects/Textured.h"
#include "engine/Textures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

using namespace fxtest;

namespace {

// Each case pairs an effect type with a function that returns that effect's texture-name buffer,
// so one test body serves both effects; the function casts to the concrete class, which holds only
// because SetFilter was given the matching type.
struct TextureCase {
    int iType;
    std::function<char*(CFilter*)> fnName;
};

CFilSpec SpecWithTexture(const TextureCase& c, const std::string& szName) {
    CFilSpec spec;
    spec.SetFilter(c.iType, false);
    // Writes the name into the effect's own buffer, cut at 264 bytes including the terminator; the
    // fixed seed 3 makes repeated renders comparable.
    std::snprintf(c.fnName(spec.Filter()), 264, "%s", szName.c_str());
    spec.m_uSeed = 3;
    return spec;
}

class PaperTexture : public ::testing::TestWithParam<TextureCase> {
protected:
    void SetUp() override {
        InstallEffects();
        // Saved so TearDown can restore the folder, since each test points it elsewhere.
        m_szOldFolder = GetTexturesFolder();
    }
    void TearDown() override {
        SetTexturesFolder(m_szOldFolder);
        // Reset the logger, which the first test pointed at a file inside m_Dir.
        TheLogger().Reset();
    }
    CScopedSink m_Sink;
    CTempDir m_Dir;
    std::string m_szOldFolder;
};

} // namespace

TEST_P(PaperTexture, AMissingTextureFallsBackToPaperAndIsLogged) {
    const CDADC original = Original(48, 40);
    const std::string szLog = m_Dir.Path() + "/log.txt";
    ASSERT_TRUE(TheLogger().SetToFile(szLog.c_str(), true));
    SetTexturesFolder(m_Dir.Path()); // holds no textures
    // The name carries the type number, so each instance looks for its own message in the log.
    const std::string szName = "NoSuchPaper" + std::to_string(GetParam().iType);
    for (int aa : {1, 2}) {
        const CRender r = Render(SpecWithTexture(GetParam(), szName), original, aa);
        ASSERT_TRUE(r.bOk) << "aa " << aa;
        EXPECT_GT(Colours(r.out).size(), 20u) << "aa " << aa;
        // Render fills the output with magenta before applying, so no magenta left means every
        // pixel was painted.
        EXPECT_EQ(Colours(r.out).count(RGB(255, 0, 255)), 0u) << "aa " << aa;
    }
    // The log is read only after both levels have rendered.
    std::ifstream in(szLog);
    const std::string szText((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    EXPECT_NE(szText.find("Texture " + szName + " not found"), std::string::npos) << szText;
}

TEST_P(PaperTexture, TheShippedTextureIsReadNotTheFallback) {
    const CDADC original = Original(48, 40);
    const CFilSpec spec = SpecWithTexture(
        GetParam(), GetParam().iType == CTextured::FILTER_TYPE ? "Texture-1" : "Charcoal-Type-I");
    SetTexturesFolder(std::string(ZARFEX_SOURCE_DIR) + "/data/ReadOnlyData/Textures");
    const CRender withTile = Render(spec, original, 1);
    SetTexturesFolder(m_Dir.Path());
    const CRender fallback = Render(spec, original, 1);
    ASSERT_TRUE(withTile.bOk && fallback.bOk);
    // Different bytes from the same spec and seed show that the shipped texture was read rather
    // than the generated paper.
    EXPECT_NE(withTile.Bytes(), fallback.Bytes());
}

INSTANTIATE_TEST_SUITE_P(
    Effects, PaperTexture,
    ::testing::Values(TextureCase{CTextured::FILTER_TYPE,
                                  [](CFilter* f) {
                                      return static_cast<CTextured*>(f)->m_szTexture;
                                  }},
                      TextureCase{CCharcoalSketch::FILTER_TYPE, [](CFilter* f) {
                                      return static_cast<CCharcoalSketch*>(f)->m_szTexture;
                                  }}));
