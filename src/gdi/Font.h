// Fonts: a LOGFONT resolved to an installed face through fontconfig, its
// glyphs rendered by FreeType one bit a pixel and kept as runs of set pixels,
// ready to be filled span by span. One font may be drawn from two threads at
// once (a preview and a generation): the face and the glyph cache are guarded.
#pragma once

#include "Dc.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;

namespace gdi {

// Character sets beyond those the device context names.
enum {
    SHIFTJIS_CHARSET = 128,
    HANGUL_CHARSET = 129,
    GB2312_CHARSET = 134,
    CHINESEBIG5_CHARSET = 136,
    GREEK_CHARSET = 161,
    TURKISH_CHARSET = 162,
    VIETNAMESE_CHARSET = 163,
    HEBREW_CHARSET = 177,
    ARABIC_CHARSET = 178,
    BALTIC_CHARSET = 186,
    RUSSIAN_CHARSET = 204,
    THAI_CHARSET = 222,
    EASTEUROPE_CHARSET = 238,
};

// One font family for the font lists, with the character sets it covers
// (ANSI first when it has it).
struct CFaceInfo {
    std::string szName;
    std::vector<BYTE> vCharSets;
};

// Every installed scalable family, sorted without regard to case, each once.
std::vector<CFaceInfo> EnumFontFaces();

// One run of set pixels of a glyph: row dy, columns [x0, x1), relative to the
// glyph's origin on the baseline (y down).
struct CGlyphRun {
    std::int32_t dy;
    std::int32_t x0;
    std::int32_t x1;
};

struct CGlyph {
    int iAdvance = 0; // pixels along the baseline, before rotation
    RECT rcInk{};     // bounding box of the runs, relative to the origin
    std::vector<CGlyphRun> vRuns;
};

class CFontImpl {
public:
    // The face that best answers the request, or nullptr when no face at all
    // can be loaded.
    static std::shared_ptr<CFontImpl> Create(const LOGFONT& lf);
    // The font of a context with none selected: a sans face, 16-pixel cell.
    static std::shared_ptr<CFontImpl> Default();
    ~CFontImpl();
    CFontImpl(const CFontImpl&) = delete;
    CFontImpl& operator=(const CFontImpl&) = delete;

    // Vertical metrics in pixels; the cell height is their sum.
    int Ascent() const { return m_iAscent; }
    int Descent() const { return m_iDescent; }
    int CellHeight() const { return m_iAscent + m_iDescent; }
    // Direction of the baseline: escapement in tenths of a degree, counter-clockwise.
    int Escapement() const { return m_iEscapement; }
    double Cos() const { return m_dCos; }
    double Sin() const { return m_dSin; }
    bool Underline() const { return m_bUnderline; }
    bool StrikeOut() const { return m_bStrikeOut; }
    // Bars as rows [top, top + height) relative to the baseline, y down.
    int UnderlineTop() const { return m_iUnderlineTop; }
    int UnderlineHeight() const { return m_iUnderlineHeight; }
    int StrikeOutTop() const { return m_iStrikeOutTop; }
    int StrikeOutHeight() const { return m_iStrikeOutHeight; }
    const std::string& Family() const { return m_szFamily; }
    bool SyntheticBold() const { return m_bEmbolden; }
    bool SyntheticItalic() const { return m_bShear; }

    // The glyphs of the code points, one entry each (nullptr for a control
    // character the face has no glyph for). Glyphs live as long as the font.
    void GetGlyphs(const char32_t* pc, std::size_t n, std::vector<const CGlyph*>& vOut);

private:
    CFontImpl() = default;
    bool Open(const LOGFONT& lf);
    const CGlyph* Glyph(char32_t c); // m_Mutex held
    bool Render(unsigned uIndex, CGlyph& g);

    std::mutex m_Mutex; // guards the face and the caches
    FT_FaceRec_* m_pFace = nullptr;
    std::unordered_map<char32_t, std::unique_ptr<CGlyph>> m_Glyphs;
    const CGlyph* m_aLatin[256] = {}; // the common case without hashing
    bool m_bSymbolMap = false;

    std::string m_szFamily;
    int m_iAscent = 0;
    int m_iDescent = 0;
    int m_iEscapement = 0;
    double m_dCos = 1;
    double m_dSin = 0;
    long m_lEmbolden = 0; // outline strength, 26.6 pixels
    bool m_bEmbolden = false;
    bool m_bShear = false;
    bool m_bUnderline = false;
    bool m_bStrikeOut = false;
    int m_iUnderlineTop = 0;
    int m_iUnderlineHeight = 1;
    int m_iStrikeOutTop = 0;
    int m_iStrikeOutHeight = 1;
};

} // namespace gdi
