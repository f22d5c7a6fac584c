#include "ParamGroups.h"

#include "ParamTable.h"
#include "base/ZrfMath.h"

void CBkg::Describe(CParamTable& t) {
    Describe(t, CBkg());
}

void CBkg::Describe(CParamTable& t, const CBkg& defaults) {
    t.Int("BKG_Geom", m_iGeom, defaults.m_iGeom);
    t.Colour("BKG_Col1", m_col1, defaults.m_col1);
    t.Colour("BKG_Col2", m_col2, defaults.m_col2);
    t.Bool("BKG_Image", m_bImage, defaults.m_bImage);
    t.Real("BKG_RippleFreq", m_RippleFreq, defaults.m_RippleFreq);
}

const COLORREF CWall::BRICK_COLOURS[NUM_BRICK_COLOURS] = {RGB(131, 94, 102),  RGB(148, 120, 132),
                                                          RGB(140, 100, 108), RGB(119, 98, 101),
                                                          RGB(182, 199, 163), RGB(112, 126, 93)};
const COLORREF CWall::MORTAR_COLOURS[NUM_MORTAR_COLOURS] = {
    RGB(143, 143, 135), RGB(164, 148, 174), RGB(110, 135, 105), RGB(85, 111, 84), RGB(98, 136, 99)};

void CWall::Describe(CParamTable& t) {
    t.Real("WALL_m_BrickWidthPcent", m_BrickWidthPcent, 12.5).Limits(5, 20);
    t.Real("WALL_m_GeomRegularity", m_GeomRegularity, 0.75);
    t.Real("WALL_m_ColorRegularity", m_ColorRegularity, 0.75);
    t.Colour("WALL_m_BaseBrickColor", m_BaseBrickColor, BRICK_COLOURS[0]);
    // The file format keeps a line under the mortar colour's key, but it holds
    // the brick width again.
    t.Real("WALL_m_BaseMortarColor", m_BrickWidthPcent, 12.5).Flags(PARAM_ALIAS);
    t.Colour("WALL_m_BaseMortarColor", m_BaseMortarColor, MORTAR_COLOURS[0])
        .Flags(PARAM_NOT_WRITTEN | PARAM_NOT_COMPARED);
}

void CWall::ChooseRandom() {
    m_BrickWidthPcent = RandomReal(5.0, 20.0);
    m_BaseBrickColor = BRICK_COLOURS[RandomInt(0, NUM_BRICK_COLOURS - 1)];
    m_BaseMortarColor = MORTAR_COLOURS[RandomInt(0, NUM_MORTAR_COLOURS - 1)];
    m_GeomRegularity = RandomReal(0.25, 0.95);
    m_ColorRegularity = RandomReal(0.25, 0.95);
}

void CFleck::Describe(CParamTable& t) {
    Describe(t, CFleck());
}

void CFleck::Describe(CParamTable& t, const CFleck& defaults) {
    t.Real("Fleck_Angle", m_Angle, defaults.m_Angle);
    t.UInt("Fleck_iType", m_iType, defaults.m_iType);
    t.Int("Fleck_pntCenter_x", m_pntCenter.x, defaults.m_pntCenter.x);
    t.Int("Fleck_pntCenter_y", m_pntCenter.y, defaults.m_pntCenter.y);
}

void CEffectSource::Describe(CParamTable& t) {
    Describe(t, CEffectSource());
}

void CEffectSource::Describe(CParamTable& t, const CEffectSource& defaults) {
    t.Real("EFFSRC_m_RadiusPcent", m_RadiusPcent, defaults.m_RadiusPcent).Limits(0, 100);
    t.Real("EFFSRC_m_DegsAngle", m_DegsAngle, defaults.m_DegsAngle);
    t.Real("EFFSRC_m_Posx", m_Posx, defaults.m_Posx);
    t.Real("EFFSRC_m_Posy", m_Posy, defaults.m_Posy);
    t.Enum("EFFSRC_m_eSrcGeom", m_eSrcGeom, defaults.m_eSrcGeom);
    t.Int("EFFSRC_m_iNumSides", m_iNumSides, defaults.m_iNumSides);
}

void CPopFeature::Describe(CParamTable& t, const CPopFeature& defaults) {
    t.Colour("m_colBack", m_colBack, defaults.m_colBack);
    t.Colour("m_colFore", m_colFore, defaults.m_colFore);
    t.Real("m_FeatureSize", m_FeatureSize, defaults.m_FeatureSize);
    t.Enum("m_eGeom", m_eGeom, defaults.m_eGeom);
}
