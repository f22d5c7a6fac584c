// The catalogue of effects: names, types and flags as the registry shows them,
// presets that read back what was written, the special preset lines, and the
// limits the default random choice keeps to.
#include "TestSupport.h"
#include "effects/CrazyPaving.h"
#include "effects/Ditsies.h"
#include "effects/Effects.h"
#include "effects/Fauves.h"
#include "effects/HueTransform.h"
#include "effects/Ivy.h"
#include "effects/Malevic.h"
#include "effects/Mondrian.h"
#include "effects/PeelingPlaster.h"
#include "effects/Pointilism.h"
#include "effects/PopArt.h"
#include "effects/TintedNegative.h"

#include "base/ZrfMath.h"
#include "engine/FilterRegistry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// One row of expected facts for an effect. FACTS holds its rows in type order, so each row's iType
// equals its index, from 0 to 109.
struct CEffectFacts {
    // The effect's type number. The registry is reached through GetFilterIndex(iType), so this
    // value does not have to be a row index there.
    int iType;
    const char* pszName;
    // Whether both the registry row and a created object report vector output. Clone must keep the
    // same value.
    bool bVector;
    int iDialogId;
    const char* pszCaption;
    // How many non-null entries come before the null that ends Info().ppszStatusTexts. Zero means
    // the array holds only that null.
    int nStatusTexts;
};

// The contract: type, name, vector output, settings dialog and the number of
// texts shown with a percentage.
const CEffectFacts FACTS[FILTER_COUNT] = {
    {0, "Abstract", false, 257, "Abstract Art Settings", 5},
    {1, "Balla", true, 291, "Giacomo Balla Settings", 1},
    {2, "Banya", true, 186, "Banya Settings", 1},
    {3, "Bathroom Glass", false, 328, "Bathroom Glass Settings", 1},
    {4, "Blue China", false, 238, "Blue China Settings", 7},
    {5, "Braque", false, 321, "George Braque Settings", 3},
    {6, "Bubbles", true, 172, "Bubble Settings", 2},
    {7, "Captioned Photo", false, 313, "Captioned Photo Settings", 1},
    {8, "Charcoal Sketch", false, 325, "Charcoal Sketch Settings", 0},
    {9, "Clouds", false, 179, "Cloud Formation Settings", 2},
    {10, "Colored Balls", false, 260, "Colored Balls Settings", 1},
    {11, "Colored Chrome", false, 326, "Colored Chrome Settings", 0},
    {12, "Colored Contours", false, 269, "Colored Contours Settings", 2},
    {13, "Color Reduction", false, 312, "Color Reduction Settings", 5},
    {14, "Color TV", true, 231, "Color Television", 1},
    {15, "Crazy Paving", false, 241, "Crazy Paving Settings", 2},
    {16, "Cross-stitch", true, 252, "Cross Stitch Settings", 1},
    {17, "Cubist", false, 240, "Cubist Settings", 2},
    {18, "Dalmation", false, 246, "Dalmation Illusion Settings", 3},
    {19, "Dice", false, 254, "Dice Settings", 1},
    {20, "Digital Cubist", false, 316, "Digital Cubism Settings", 1},
    {21, "Ditsies", false, 277, "Ditsies ", 1},
    {22, "Drips", false, 274, "Diamond Drop Settings", 1},
    {23, "Edges", false, 280, "Edges Settings", 1},
    {24, "Engraved", true, 324, "Engraved Effect", 1},
    {25, "Emboss", false, 283, "Emboss Settings", 1},
    {26, "Embroidery", true, 230, "Embroidery settings", 3},
    {27, "Emergence", false, 266, "Emergence Settings", 2},
    {28, "Ethnic", false, 250, "Ethnic Settings", 5},
    {29, "Explosion", false, 207, "Explode Settings", 1},
    {30, "Fauves", true, 290, "Fauves Settings", 1},
    {31, "Fallen Leaves", true, 222, "Fallen Leaves Settings", 1},
    {32, "Fallen Letters", false, 182, "Fallen Letters Settings", 1},
    {33, "Flowers", true, 208, "Flowers Settings", 1},
    {34, "Fur", true, 287, "Fur Settings", 2},
    {35, "Futurist", true, 242, "Futurist Settings", 2},
    {36, "Graded Dots", false, 268, "Graded Dots Settings", 4},
    {37, "Haaisi", false, 203, "Haaisi Parameters", 1},
    {38, "Horizon Ripples", false, 281, "Horizon Ripples Settings", 2},
    {39, "Image Chaos", false, 248, "Image Chaos Settings", 1},
    {40, "Indigo", false, 249, "Indigo Settings", 4},
    {41, "Infra-Red", false, 297, "Infra-Red settings", 2},
    {42, "Ivy", true, 214, "Ivy Settings", 1},
    {43, "Klee", true, 198, "Klee Settings", 1},
    {44, "Lightning", false, 310, "Lightning Settings", 2},
    {45, "Liquid Energy", false, 184, "Liquid Energy Settings", 0},
    {46, "Liquid Drops", false, 320, "Liquid Drops And Drips Settings", 0},
    {47, "Mad Painter", false, 178, "Mad Painter Settings", 2},
    {48, "Malevic", false, 318, "Malevic Settings", 1},
    {49, "Miss Registration", false, 323, "Mis-Registration Settings", 2},
    {50, "Mist", false, 180, "Mist Formation Settings", 2},
    {51, "Mondrian", true, 234, "Mondrian settings", 1},
    {52, "Monitor", false, 261, "Monitor settings", 2},
    {53, "Mosaic", true, 142, "Mosaic settings", 2},
    {54, "Motion Blur", false, 301, "Motion Blur Settings", 0},
    {55, "Net", false, 192, "Net settings", 1},
    {56, "Newsprint", true, 264, "Newsprint Settings", 1},
    {57, "Noise", false, 329, "Noise Settings", 2},
    {58, "Number Puzzle", false, 245, "Number Puzzle Settings", 3},
    {59, "Old Film", false, 205, "Old Film Settings", 1},
    {60, "Op Art", true, 165, "Op Art Settings", 1},
    {61, "Parnassum", false, 262, "Parnassus Settings", 2},
    {62, "Pearls", false, 225, "Pearls on Silk", 1},
    {63, "Pencil Sketch", false, 322, "Pencil Sketch Settings", 2},
    {64, "Pixel Distintegration", false, 311, "Pixel Disintegration", 1},
    {65, "Pixelize", true, 300, "Pixelize Settings", 1},
    {66, "Peeling Plaster", false, 232, "Peeling plaster", 2},
    {67, "Phases", false, 213, "Phases settings", 1},
    {68, "Pointilism", false, 258, "Pointillism Settings", 2},
    {69, "Polka dots", true, 285, "Polka settings", 2},
    {70, "Pollock", false, 235, "Jackson Pollock settings", 1},
    {71, "Pop Art", false, 239, "Pop Art Settings", 3},
    {72, "Primitive Art", false, 219, "Primitive Art Settings", 1},
    {73, "Psychedelic", true, 278, "Psychedelic Art Settings", 2},
    {74, "Ragged Edges", false, 314, "Ragged Edges Settings", 4},
    {75, "Rainbow Circles", false, 317, "Rainbow Settings", 1},
    {76, "Radiate", false, 306, "Radiate Settings", 0},
    {77, "Relief Map", false, 176, "Aerial View Settings", 1},
    {78, "Reyes", true, 286, "Reyes Settings", 1},
    {79, "Ribbons", false, 276, "Ribbons Settings", 1},
    {80, "Riley", false, 255, "Bridget Riley Settings", 2},
    {81, "Rorschach", false, 256, "Rorschach Settings", 2},
    {82, "Rough Sketch", true, 289, "Rough Sketch Settings", 3},
    {83, "Segmented Image", false, 298, "Segmented Image Settings", 2},
    {84, "Sepia", false, 272, "Sepia Settings", 1},
    {85, "Sliced", false, 271, "Sliced Image Settings", 0},
    {86, "Spectral Transform", false, 259, "Spectral Transform Settings", 1},
    {87, "Spider's Web", false, 251, "Spider's Web Settings", 4},
    {88, "Spiralize", false, 265, "Spiralize Settings", 2},
    {89, "Spirals", false, 270, "Spirals Settings", 2},
    {90, "Snow", false, 302, "Snow Settings", 1},
    {91, "Sonar", false, 263, "Sonar Settings", 3},
    {92, "Stardust", false, 153, "Stardust Settings", 1},
    {93, "Striations", false, 315, "Striations Settings", 1},
    {94, "Stubble Brush", false, 288, "Stubble Brush Settings", 2},
    {95, "Swarm", true, 168, "Swarm Settings", 0},
    {96, "Tekno Fragmentation", false, 224, "Tekno Fragmentation Settings", 1},
    {97, "Text Print", false, 221, "Text Settings", 2},
    {98, "Textured", false, 327, "Textured Image Settings", 0},
    {99, "Tinted Negative", false, 299, "Tinted Negative Settings", 1},
    {100, "Tobey (Mark)", false, 253, "Mark Tobey Settings", 4},
    {101, "Transparent Split", false, 303, "Transparent Split Settings", 0},
    {102, "Under Glass", false, 309, "Under Glass", 1},
    {103, "Under Water", false, 304, "Under Water Settings", 0},
    {104, "Vorticist", true, 243, "Vorticist Settings", 3},
    {105, "Warp Print", true, 247, "Warp Print Settings", 0},
    {106, "Psychedelic Watercolor", false, 305, "Psychedelic Watercolor Settings", 1},
    {107, "Web Fader", false, 204, "WEB Fading Settings", 0},
    {108, "Warhol", false, 159, "Warhol Settings", 0},
    {109, "Wood", false, 175, "Wood Settings", 0},
};

// Crazy Paving, Ditsies and Pointilism match FACTS rows 15, 21 and 68. These three draw random
// values when constructed, so two new objects of these types need not be equal.
constexpr int CRAZY_PAVING = 15;
constexpr int DITSIES = 21;
constexpr int POINTILISM = 68;

class Catalogue : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so every test finds the registry filled.
    static void SetUpTestSuite() { InstallEffects(); }

    // Builds an effect through the registry with a default-constructed HSV selection, the same way
    // every loop over FACTS does.
    static std::unique_ptr<CFilter> Create(int iType) {
        CHsvSelection hsv;
        return CreateDefaultFilter(iType, hsv);
    }
};

// Returns a unique_ptr<T>, which the wall cases convert to unique_ptr<CFilter> so both cases share
// one function-pointer type.
template <class T> std::unique_ptr<T> Make() {
    return std::make_unique<T>();
}

// The preset lines an effect writes, through a temporary file.
std::string Written(CFilter& filter) {
    std::FILE* pFile = std::tmpfile();
    // The true argument selects writing. Serialize is called with false in ReadInto to read.
    filter.Serialize(pFile, true);
    // After writing, ftell is the number of bytes written to the tmpfile, which sets the buffer
    // size. The rewind then lets fread start from the first byte.
    std::string sz(static_cast<std::size_t>(std::ftell(pFile)), '\0');
    std::rewind(pFile);
    // Shrinks the buffer to the count fread actually returned, so a short read leaves no trailing
    // zeros.
    sz.resize(std::fread(sz.data(), 1, sz.size(), pFile));
    std::fclose(pFile);
    return sz;
}

// Reads preset lines into the effect through a temporary file.
void ReadInto(CFilter& filter, const std::string& szLines) {
    std::FILE* pFile = std::tmpfile();
    // The lines are written and then rewound, so Serialize(false) reads them from the start, just
    // as it would read a preset file.
    std::fwrite(szLines.data(), 1, szLines.size(), pFile);
    std::rewind(pFile);
    filter.Serialize(pFile, false);
    std::fclose(pFile);
}

std::vector<std::string> Lines(const std::string& sz) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    // Only text ending in '\n' becomes a line. A last fragment with no newline is ignored, and the
    // newline itself is never part of a line.
    for (std::size_t j; (j = sz.find('\n', i)) != std::string::npos; i = j + 1)
        lines.push_back(sz.substr(i, j - i));
    return lines;
}

std::vector<std::string> Keys(const std::string& sz) {
    std::vector<std::string> keys;
    for (const std::string& line : Lines(sz))
        keys.push_back(line.substr(0, line.find('=')));
    return keys;
}

// The value of the line of the given key (the n-th such line).
std::string Value(const std::string& sz, const std::string& szKey, int n = 0) {
    for (const std::string& line : Lines(sz))
        if (line.compare(0, szKey.size() + 1, szKey + "=") == 0 && n-- == 0)
            return line.substr(szKey.size() + 1);
    // Marks that fewer than n + 1 lines have the key. Tests compare against this text instead of
    // getting an empty string.
    return "<none>";
}

TEST_F(Catalogue, RegistryShowsEveryEffectAsCatalogued) {
    CScopedSink sink;
    // The sink collects any text the order check reports. The expectation needs the check to
    // report nothing.
    CheckFilterOrder();
    EXPECT_THAT(sink.TakeTexts(), IsEmpty());

    std::set<std::string> names;
    for (const CEffectFacts& f : FACTS) {
        SCOPED_TRACE(f.pszName);
        const CFilterRow& row = GetFilterRow(GetFilterIndex(f.iType));
        EXPECT_EQ(row.iType, f.iType);
        EXPECT_STREQ(row.pszName, f.pszName);
        EXPECT_EQ(row.bHasVectorOutput, f.bVector);
        // Collecting the names lets the size check below prove that no two effects share a name.
        names.insert(row.pszName);

        auto p = Create(f.iType);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->GetType(), f.iType);
        EXPECT_STREQ(p->GetName(), f.pszName);
        EXPECT_EQ(p->m_bHasVectorOutput, f.bVector);
        // The clone is a temporary here. The check only needs it to carry the vector flag over.
        EXPECT_EQ(p->Clone()->m_bHasVectorOutput, f.bVector);
        // Every newly created effect is expected to start with automatic parameter choice switched
        // on.
        EXPECT_TRUE(p->m_bAutoParams);
        const CFilterInfo& info = p->Info();
        EXPECT_EQ(info.iDialogId, f.iDialogId);
        EXPECT_STREQ(info.pszDialogCaption, f.pszCaption);
        ASSERT_NE(info.ppszStatusTexts, nullptr);
        ASSERT_NE(info.ppszStageTexts, nullptr);
        int n = 0;
        // Counts the status texts up to the null that ends the array, which the ASSERT above
        // requires to exist.
        while (info.ppszStatusTexts[n])
            ++n;
        EXPECT_EQ(n, f.nStatusTexts);
    }
    // FACTS has FILTER_COUNT rows. A name seen twice would make the set smaller than that.
    EXPECT_EQ(names.size(), std::size_t(FILTER_COUNT));
    EXPECT_THAT(sink.TakeTexts(), IsEmpty());
}

// Every effect's defaults survive a preset: written, read into a fresh object
// and written again, the files are identical and the objects equal.
TEST_F(Catalogue, EveryEffectReadsBackWhatItWrote) {
    CScopedSink sink;
    for (const CEffectFacts& f : FACTS) {
        SCOPED_TRACE(f.pszName);
        auto pWritten = Create(f.iType);
        auto pRead = Create(f.iType);
        // Writes the defaults, reads them into a second new object, and writes again. Identical
        // text proves the reading and writing keys match one for one.
        const std::string szFile = Written(*pWritten);
        ASSERT_FALSE(szFile.empty());
        ReadInto(*pRead, szFile);
        EXPECT_EQ(Written(*pRead), szFile);
        // Equals is checked both ways round, because an effect may compare members in one
        // direction only.
        EXPECT_TRUE(pRead->Equals(*pWritten));
        EXPECT_TRUE(pWritten->Equals(*pRead));
        EXPECT_TRUE(pWritten->Clone()->Equals(*pWritten));

        // Each row binds a member of its own (an alias row shares its owner's).
        const CParamTable table = pWritten->Table();
        // Byte ranges [start, end) of the members bound so far. Each new non-alias row must lie
        // wholly before or wholly after every earlier range.
        std::vector<std::pair<const char*, const char*>> spans;
        for (const CParamRow& r : table.Rows()) {
            // Alias rows bind a member already bound by another row, so they are left out of the
            // overlap check.
            if (r.uFlags & PARAM_ALIAS) continue;
            const char* p = static_cast<const char*>(r.pValue);
            for (const auto& [lo, hi] : spans)
                EXPECT_TRUE(p + r.ValueBytes() <= lo || p >= hi) << r.pszKey;
            spans.emplace_back(p, p + r.ValueBytes());
        }
    }
    EXPECT_THAT(sink.TakeTexts(), IsEmpty());
}

TEST_F(Catalogue, NewEffectsCarryTheTableDefaults) {
    for (const CEffectFacts& f : FACTS) {
        SCOPED_TRACE(f.pszName);
        auto pFirst = Create(f.iType);
        auto pSecond = Create(f.iType);
        // For the three random types, two new objects are expected to differ. For all others they
        // must be equal, which is the contract the EXPECT_EQ checks.
        const bool bRandom = f.iType == CRAZY_PAVING || f.iType == DITSIES || f.iType == POINTILISM;
        EXPECT_EQ(pFirst->Equals(*pSecond), !bRandom);
        // The table's defaults are those of a new object.
        if (!bRandom) {
            auto pReset = pFirst->Clone();
            // SetDefaults on the clone's table must restore a state equal to a new object. This
            // catches table defaults that drift from the constructor's.
            pReset->Table().SetDefaults();
            EXPECT_TRUE(pReset->Equals(*pFirst));
        }
    }
}

// The random defaults come from the shared generator, channel by channel and
// entry by entry, so a seed repeats them.
TEST_F(Catalogue, RandomDefaultsAreDrawnInOrder) {
    // The same seed is set again after construction, so the draws replayed below repeat the ones
    // the constructor made.
    SeedRandom(1234);
    CCrazyPaving paving;
    SeedRandom(1234);
    // Inclusive r, g, b ranges for the border, grass and tile colours, in the order they are
    // drawn. For example, the border's red comes from 50..100 and its green from 0..80.
    const int ranges[3][6] = {
        {50, 100, 0, 80, 0, 80}, {0, 10, 100, 250, 0, 50}, {100, 150, 100, 150, 100, 150}};
    const COLORREF colours[3] = {paving.m_colBorder, paving.m_colGrass, paving.m_colTile};
    for (int i = 0; i < 3; ++i) {
        // Red, green and blue are drawn in that order for each colour. One colour's three draws
        // all come before the next colour's.
        const int r = RandomInt(ranges[i][0], ranges[i][1]);
        const int g = RandomInt(ranges[i][2], ranges[i][3]);
        const int b = RandomInt(ranges[i][4], ranges[i][5]);
        EXPECT_EQ(colours[i], RGB(r, g, b)) << i;
    }

    SeedRandom(99);
    CDitsies ditsies;
    CPointilism pointilism;
    SeedRandom(99);
    // Every Ditsies palette entry comes from one RandomColour call, and all of them are drawn
    // before Pointilism's entries. This matches constructing ditsies before pointilism.
    for (COLORREF col : ditsies.m_Palette)
        EXPECT_EQ(col, RandomColour());
    for (COLORREF col : pointilism.m_Palette)
        EXPECT_EQ(col, RandomColour());
}

TEST_F(Catalogue, FauvesKeyHoldsTheByteF2) {
    CFauves fauves;
    fauves.m_ColorWobble = 0.2;
    const std::string szFile = Written(fauves);
    // The literal is split so that the hex escape ends after F2. Written as one piece, "\xF2e"
    // would take 'e' as a further hex digit.
    const std::string szKey("m_ColorWobb\xF2"
                            "e");
    // Confirms the key is 13 bytes, with the single non-ASCII byte in 12th place.
    ASSERT_EQ(szKey.size(), 13u);
    // The eighth written line (index 7) must carry exactly this byte key.
    EXPECT_EQ(Keys(szFile).at(7), szKey);
    CFauves read;
    ReadInto(read, szFile);
    EXPECT_EQ(read.m_ColorWobble, 0.2);
    // Reading must leave the background's first colour at grey 150.
    EXPECT_EQ(read.m_Bkg.m_col1, RGB(150, 150, 150));
}

// The wall's fifth line carries the brick width under the mortar colour's key;
// the mortar colour stays what it was.
TEST_F(Catalogue, WallWritesTheBrickWidthTwiceAndKeepsTheMortar) {
    // Each case pairs a maker with an accessor for the effect's wall. Captureless lambdas convert
    // to these plain function pointers.
    struct CCase {
        std::unique_ptr<CFilter> (*pfnMake)();
        CWall& (*pfnWall)(CFilter&);
    } cases[] = {
        {[] { return std::unique_ptr<CFilter>(Make<CIvy>()); },
         [](CFilter& f) -> CWall& { return static_cast<CIvy&>(f).m_Wall; }},
        {[] { return std::unique_ptr<CFilter>(Make<CPeelingPlaster>()); },
         [](CFilter& f) -> CWall& { return static_cast<CPeelingPlaster&>(f).m_Wall; }},
    };
    for (const CCase& c : cases) {
        auto pWritten = c.pfnMake();
        SCOPED_TRACE(pWritten->GetName());
        c.pfnWall(*pWritten).m_BrickWidthPcent = 7.5;
        const std::string szFile = Written(*pWritten);
        // Numbers are written right-aligned in 24 characters with 12 decimals. Here 7.5 becomes
        // ten spaces and "7.500000000000".
        EXPECT_EQ(Value(szFile, "WALL_m_BrickWidthPcent"), "          7.500000000000");
        // The mortar colour's key carries the brick width, in the same number format.
        EXPECT_EQ(Value(szFile, "WALL_m_BaseMortarColor"), "          7.500000000000");

        auto pRead = c.pfnMake();
        CWall& wall = c.pfnWall(*pRead);
        // Sets a known mortar colour before reading, so the check after reading shows the preset
        // did not change it.
        wall.m_BaseMortarColor = CWall::MORTAR_COLOURS[3];
        ReadInto(*pRead, szFile);
        EXPECT_EQ(wall.m_BrickWidthPcent, 7.5);
        EXPECT_EQ(wall.m_BaseMortarColor, CWall::MORTAR_COLOURS[3]);
        // Equality must hold even though the mortar colour was set on the read object only.
        EXPECT_TRUE(pRead->Equals(*pWritten));

        // The later line is the one that counts.
        std::string szEdited = szFile;
        // The replace runs from the key up to, but not including, the newline, so the line
        // structure stays intact.
        const std::size_t at = szEdited.find("WALL_m_BaseMortarColor=");
        szEdited.replace(at, szEdited.find('\n', at) - at, "WALL_m_BaseMortarColor=9.25");
        ReadInto(*pRead, szEdited);
        // 9.25 on the mortar key lands in the brick width. The mortar line's value therefore wins
        // over the brick width line's own value.
        EXPECT_EQ(wall.m_BrickWidthPcent, 9.25);
    }
}

TEST_F(Catalogue, MalevicWritesTheRadiusTwiceAndKeepsItsVariation) {
    CMalevic written;
    written.m_RadiusPcent = 20.0;
    const std::string szFile = Written(written);
    // The radius appears under its own key and again under m_RadiusVar, both in the 24-character
    // fixed format.
    EXPECT_EQ(Value(szFile, "m_RadiusPcent"), "         20.000000000000");
    EXPECT_EQ(Value(szFile, "m_RadiusVar"), "         20.000000000000");

    CMalevic read;
    read.m_RadiusVar = 0.9;
    ReadInto(read, szFile);
    EXPECT_EQ(read.m_RadiusPcent, 20.0);
    // A variation set before reading survives, because the preset value on its key goes to the
    // radius.
    EXPECT_EQ(read.m_RadiusVar, 0.9);
    EXPECT_TRUE(read.Equals(written));
}

TEST_F(Catalogue, MalevicPaletteLineReadsBackWhole) {
    CMalevic written;
    // Entry i is RGB(i, 255 - i, 3i), so every entry differs. For i = 63 this gives 63, 192, 189.
    for (int i = 0; i < 64; ++i)
        written.m_Palette[i] = RGB(i, 255 - i, 3 * i);
    const std::string szFile = Written(written);
    // The palette is the fourth written line.
    const std::string szLine = Lines(szFile).at(3);
    // "m_Palette=" and 64 entries of 12 characters: well within the reader's line.
    EXPECT_EQ(szLine.size(), 9u + 1u + 768u);
    // Each entry is three zero-padded channels followed by a comma, and the last entry reads "063
    // 192 189,".
    EXPECT_EQ(szLine.substr(szLine.size() - 12), "063 192 189,");

    CMalevic read;
    ReadInto(read, szFile);
    // Compares the whole palette byte for byte, so a line cut short would show as a mismatch.
    EXPECT_EQ(std::memcmp(read.m_Palette, written.m_Palette, sizeof read.m_Palette), 0);
}

TEST_F(Catalogue, PopArtRepeatsItsFeatureKeysInFeatureOrder) {
    CPopArt written;
    written.m_Features[2].m_FeatureSize = 0.3;
    const std::string szFile = Written(written);
    std::vector<std::string> expected;
    // Four features write four keys each, in feature order, followed by two shared keys: 18 keys
    // in all.
    for (int i = 0; i < 4; ++i)
        expected.insert(expected.end(), {"m_colBack", "m_colFore", "m_FeatureSize", "m_eGeom"});
    expected.insert(expected.end(), {"m_OutlinePcent", "m_CenterLevel"});
    EXPECT_EQ(Keys(szFile), expected);
    EXPECT_EQ(Value(szFile, "m_colBack", 0), "000 000 000");
    // The first feature's default size, 0.8272, is written unchanged because only feature 2 was
    // altered.
    EXPECT_EQ(Value(szFile, "m_FeatureSize", 0), "          0.827200000000");
    // Index 1 is the second feature's geometry, whose written value is 2.
    EXPECT_EQ(Value(szFile, "m_eGeom", 1), "2");
    EXPECT_EQ(Value(szFile, "m_colFore", 3), "255 255 255");

    CPopArt read;
    ReadInto(read, szFile);
    EXPECT_EQ(read.m_Features[2].m_FeatureSize, 0.3);
    // The fourth feature reads back with a size of 1.0, unaffected by the change to feature 2.
    EXPECT_EQ(read.m_Features[3].m_FeatureSize, 1.0);
    EXPECT_TRUE(read.Equals(written));
}

TEST_F(Catalogue, SpectralTransformWritesNineHuesAndKeepsTheClosingOne) {
    CSpectralTransform written;
    written.m_TransHue[8] = 300.0;
    const std::string szFile = Written(written);
    const std::vector<std::string> keys = Keys(szFile);
    // Two keys come first, then nine m_TransHue lines at keys[2] through keys[10].
    ASSERT_EQ(keys.size(), 11u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(keys[2 + i], "m_TransHue");
    // The second hue line is written as 40.
    EXPECT_EQ(Value(szFile, "m_TransHue", 1), "         40.000000000000");

    CSpectralTransform read;
    ReadInto(read, szFile);
    EXPECT_EQ(read.m_TransHue[8], 300.0);
    // Only nine hues are written, so index 9 of both arrays stays at the closing 360 after
    // reading.
    EXPECT_EQ(read.m_TransHue[9], 360.0);
    EXPECT_EQ(read.m_SourceHue[9], 360.0);
}

TEST_F(Catalogue, TintedNegativeCarriesItsOwnSelectionLast) {
    CTintedNegative written;
    // A new effect's own selection is hue 180, saturation 0.5 and value 1, and its Colour matches
    // that of a selection built from the same numbers.
    EXPECT_TRUE(written.m_Hsv == CHsvSelection(180.0, 0.5, 1.0));
    EXPECT_EQ(written.m_Hsv.Colour(), CHsvSelection(180.0, 0.5, 1.0).Colour());
    written.m_Hsv.SetHsv(90.0, 1.0, 1.0);
    const std::string szFile = Written(written);
    // The tint is written first, and the effect's own five HSV lines come after it.
    EXPECT_THAT(Keys(szFile), ElementsAre("m_colTint", "HSV_Invert", "HSV_Hue", "HSV_Sat",
                                          "HSV_Val", "HSV_Smooth"));
    CTintedNegative read;
    ReadInto(read, szFile);
    EXPECT_TRUE(read.Equals(written));
    EXPECT_EQ(read.m_Hsv.Colour(), written.m_Hsv.Colour()); // recomputed after reading
}

// Members outside the preset lines: compared or not as each effect says.
TEST_F(Catalogue, EqualsFollowsEachEffectsRule) {
    CMondrian a, b;
    // Changing a palette entry leaves Mondrian's Equals true, but changing the tile count makes it
    // false.
    b.m_Colors[2] = RGB(1, 2, 3);
    EXPECT_TRUE(a.Equals(b));
    b.m_iNuMXTiles = 60;
    EXPECT_FALSE(a.Equals(b));

    SeedRandom(7);
    CCrazyPaving paving;
    auto pCopy = paving.Clone();
    auto& copy = static_cast<CCrazyPaving&>(*pCopy);
    // The border mode has no preset line, yet Equals compares it, so the clone with mode 0 is
    // unequal.
    EXPECT_EQ(Written(paving).find("m_eBorderMode"), std::string::npos);
    copy.m_eBorderMode = 0;
    EXPECT_FALSE(copy.Equals(paving));
    ReadInto(copy, Written(paving));
    // Reading the original's preset leaves the clone's border mode at 0, because no line sets it.
    EXPECT_EQ(copy.m_eBorderMode, 0); // a preset does not carry it

    CPointilism dots;
    auto pDots = dots.Clone();
    // The fill radius is neither compared by Equals nor read from a preset, so 0.3 survives both.
    static_cast<CPointilism&>(*pDots).m_FillDotRad = 0.3;
    EXPECT_TRUE(pDots->Equals(dots));
    ReadInto(*pDots, Written(dots));
    EXPECT_EQ(static_cast<CPointilism&>(*pDots).m_FillDotRad, 0.3);
}

// Defaults lie within their limits, and so does every draw of the default
// random choice.
TEST_F(Catalogue, LimitedParametersStayWithinTheirLimits) {
    // A single seed covers the whole loop, so the draws for each effect depend on the effects
    // before it.
    SeedRandom(2024);
    for (const CEffectFacts& f : FACTS) {
        SCOPED_TRACE(f.pszName);
        auto p = Create(f.iType);
        CHsvSelection hsv;
        // Round 0 checks the defaults. Rounds 1 to 20 each check the parameters after one
        // AutoChoose for a 640 x 480 picture, giving 21 checks per effect.
        for (int iRound = 0; iRound <= 20; ++iRound) {
            if (iRound > 0) p->AutoChoose(hsv, SIZE{640, 480});
            const CParamTable table = p->Table();
            for (const CParamRow& r : table.Rows()) {
                // Only rows that declare limits are checked. Each one's range must be ordered
                // before its value is tested.
                if (!r.bLimits) continue;
                ASSERT_LE(r.dLo, r.dHi) << r.pszKey;
                // Number() reads the bound member as a double, whatever its stored type, so one
                // comparison serves every row.
                const double v = r.Number();
                EXPECT_GE(v, r.dLo) << r.pszKey << " round " << iRound;
                EXPECT_LE(v, r.dHi) << r.pszKey << " round " << iRound;
            }
        }
    }
}

} // namespace
