/*
 * Gathers every effect class into one fixed table of creators and hands that table to the filter
 * registry. Each row pairs a class's FILTER_TYPE with a maker that builds a fresh instance behind
 * the common CFilter base. The table is built once, at compile time, from the class list alone.
 * InstallEffects passes the whole table, with its FILTER_COUNT length, to the registry and then
 * has the registry build its own table. EffectCreators returns the same rows to any other code
 * that wants them.
 */
#include "Effects.h"

#include "Abstract.h"
#include "Balla.h"
#include "Banya.h"
#include "BathroomGlass.h"
#include "BlueChina.h"
#include "Braque.h"
#include "Bubbles.h"
#include "CaptionedPhoto.h"
#include "CharcoalSketch.h"
#include "Clouds.h"
#include "ColorReduction.h"
#include "ColorTV.h"
#include "ColoredBalls.h"
#include "ColoredChrome.h"
#include "ColoredContours.h"
#include "CrazyPaving.h"
#include "CrossStitch.h"
#include "Cubist.h"
#include "Dalmation.h"
#include "Dice.h"
#include "DigitalCubist.h"
#include "Ditsies.h"
#include "Drips.h"
#include "Edges.h"
#include "Emboss.h"
#include "Embroidery.h"
#include "Emergence.h"
#include "Engraved.h"
#include "Ethnic.h"
#include "Explosion.h"
#include "FallenLeaves.h"
#include "FallenLetters.h"
#include "Fauves.h"
#include "Flowers.h"
#include "Fur.h"
#include "Futurist.h"
#include "GradedDots.h"
#include "Haaisi.h"
#include "HorizonRipples.h"
#include "HueTransform.h"
#include "ImageChaos.h"
#include "Indigo.h"
#include "InfraRed.h"
#include "Ivy.h"
#include "Klee.h"
#include "Lightning.h"
#include "LiquidDrops.h"
#include "LiquidEnergy.h"
#include "MadPainter.h"
#include "Malevic.h"
#include "MissRegistration.h"
#include "Mist.h"
#include "Mondrian.h"
#include "Monitor.h"
#include "Mosaic.h"
#include "MotionBlur.h"
#include "Net.h"
#include "Newsprint.h"
#include "Noise.h"
#include "NumberPuzzle.h"
#include "OldFilm.h"
#include "OpArt.h"
#include "Parnassum.h"
#include "Pearls.h"
#include "PeelingPlaster.h"
#include "PencilSketch.h"
#include "Phases.h"
#include "PixelDistintegration.h"
#include "Pixelize.h"
#include "Pointilism.h"
#include "PolkaDots.h"
#include "Pollock.h"
#include "PopArt.h"
#include "PrimitiveArt.h"
#include "Psychedelic.h"
#include "PsychedelicWatercolor.h"
#include "Radiate.h"
#include "RaggedEdges.h"
#include "RainbowCircles.h"
#include "ReliefMap.h"
#include "Reyes.h"
#include "Ribbons.h"
#include "Riley.h"
#include "Rorschach.h"
#include "RoughSketch.h"
#include "SegmentedImage.h"
#include "Sepia.h"
#include "Sliced.h"
#include "Snow.h"
#include "Sonar.h"
#include "SpiderSWeb.h"
#include "Spiralize.h"
#include "Spirals.h"
#include "Stardust.h"
#include "Striations.h"
#include "StubbleBrush.h"
#include "Swarm.h"
#include "TeknoFragmentation.h"
#include "TextPrint.h"
#include "Textured.h"
#include "TintedNegative.h"
#include "TobeyMark.h"
#include "TransparentSplit.h"
#include "UnderGlass.h"
#include "UnderWater.h"
#include "Vorticist.h"
#include "Warhol.h"
#include "WarpPrint.h"
#include "WebFader.h"
#include "Wood.h"

#include "engine/FilterRegistry.h"

namespace {

// An effect's row: its type from its class, and how to make one.
template <class T> constexpr CFilterCreator Entry() {
    // The lambda captures nothing, so a row depends only on T, and Entry can stay constexpr.
    // make_unique<T> yields a unique_ptr<T>, which is converted to unique_ptr<CFilter> so that
    // every row's maker has the same return type. T must be default-constructible and must expose
    // a FILTER_TYPE constant. Each call of the maker builds a new, separate instance.
    return {T::FILTER_TYPE, [] { return std::unique_ptr<CFilter>(std::make_unique<T>()); }};
}

// Every effect of the program, one line each (any order: the registry sorts
// the effects by name).
const CFilterCreator EFFECTS[FILTER_COUNT] = {
    Entry<CAbstract>(),
    Entry<CBalla>(),
    Entry<CBanya>(),
    Entry<CBathroomGlass>(),
    Entry<CBlueChina>(),
    Entry<CBraque>(),
    Entry<CBubbles>(),
    Entry<CCaptionedPhoto>(),
    Entry<CCharcoalSketch>(),
    Entry<CClouds>(),
    Entry<CColoredBalls>(),
    Entry<CColoredChrome>(),
    Entry<CColoredContours>(),
    Entry<CColorReduction>(),
    Entry<CColorTV>(),
    Entry<CCrazyPaving>(),
    Entry<CCrossStitch>(),
    Entry<CCubist>(),
    Entry<CDalmation>(),
    Entry<CDice>(),
    Entry<CDigitalCubist>(),
    Entry<CDitsies>(),
    Entry<CDrips>(),
    Entry<CEdges>(),
    Entry<CEngraved>(),
    Entry<CEmboss>(),
    Entry<CEmbroidery>(),
    Entry<CEmergence>(),
    Entry<CEthnic>(),
    Entry<CExplosion>(),
    Entry<CFauves>(),
    Entry<CFallenLeaves>(),
    Entry<CFallenLetters>(),
    Entry<CFlowers>(),
    Entry<CFur>(),
    Entry<CFuturist>(),
    Entry<CGradedDots>(),
    Entry<CHaaisi>(),
    Entry<CHorizonRipples>(),
    Entry<CImageChaos>(),
    Entry<CIndigo>(),
    Entry<CInfraRed>(),
    Entry<CIvy>(),
    Entry<CKlee>(),
    Entry<CLightning>(),
    Entry<CLiquidEnergy>(),
    Entry<CLiquidDrops>(),
    Entry<CMadPainter>(),
    Entry<CMalevic>(),
    Entry<CMissRegistration>(),
    Entry<CMist>(),
    Entry<CMondrian>(),
    Entry<CMonitor>(),
    Entry<CMosaic>(),
    Entry<CMotionBlur>(),
    Entry<CNet>(),
    Entry<CNewsprint>(),
    Entry<CNoise>(),
    Entry<CNumberPuzzle>(),
    Entry<COldFilm>(),
    Entry<COpArt>(),
    Entry<CParnassum>(),
    Entry<CPearls>(),
    Entry<CPencilSketch>(),
    Entry<CPixelDistintegration>(),
    Entry<CPixelize>(),
    Entry<CPeelingPlaster>(),
    Entry<CPhases>(),
    Entry<CPointilism>(),
    Entry<CPolkaDots>(),
    Entry<CPollock>(),
    Entry<CPopArt>(),
    Entry<CPrimitiveArt>(),
    Entry<CPsychedelic>(),
    Entry<CRaggedEdges>(),
    Entry<CRainbowCircles>(),
    Entry<CRadiate>(),
    Entry<CReliefMap>(),
    Entry<CReyes>(),
    Entry<CRibbons>(),
    Entry<CRiley>(),
    Entry<CRorschach>(),
    Entry<CRoughSketch>(),
    Entry<CSegmentedImage>(),
    Entry<CSepia>(),
    Entry<CSliced>(),
    Entry<CSpectralTransform>(),
    Entry<CSpiderSWeb>(),
    Entry<CSpiralize>(),
    Entry<CSpirals>(),
    Entry<CSnow>(),
    Entry<CSonar>(),
    Entry<CStardust>(),
    Entry<CStriations>(),
    Entry<CStubbleBrush>(),
    Entry<CSwarm>(),
    Entry<CTeknoFragmentation>(),
    Entry<CTextPrint>(),
    Entry<CTextured>(),
    Entry<CTintedNegative>(),
    Entry<CTobeyMark>(),
    Entry<CTransparentSplit>(),
    Entry<CUnderGlass>(),
    Entry<CUnderWater>(),
    Entry<CVorticist>(),
    Entry<CWarpPrint>(),
    Entry<CPsychedelicWatercolor>(),
    Entry<CWebFader>(),
    Entry<CWarhol>(),
    Entry<CWood>(),
};

} // namespace

// Returns the start of the FILTER_COUNT rows. The array has static storage, so the pointer stays
// valid for the whole run. Readers must stop at FILTER_COUNT rows.
const CFilterCreator* EffectCreators() {
    // The array decays to a pointer to its first row; no copy is made.
    return EFFECTS;
}

// Run this once at start-up, before the registry is asked for any effect.
void InstallEffects() {
    // The length passed is the array's declared bound, so the registry is given every slot of the
    // table.
    SetFilterCreators(EFFECTS, FILTER_COUNT);
    // BuildFilterTable takes no arguments and is called only after the creators have been set, so
    // it works from what the registry already holds.
    BuildFilterTable();
}
