/*
 * Turns a LOGFONT into a sized FreeType face found through fontconfig, renders its glyphs as runs
 * of set pixels, and lists the installed scalable families with the character sets they cover.
 * Open resolves the family under the library lock, using a per-process cache of resolutions and
 * falling back to the default family. It then derives the cell metrics, the underline and
 * strike-out bars, the synthetic bold and italic flags and the escapement rotation. GetGlyphs
 * takes the font's own mutex and serves glyphs from per-font caches, calling Render on first use;
 * Render embolds, shears and rotates the outline before rasterising it in monochrome. LibraryMutex
 * guards the shared library, fontconfig start-up, the resolution cache and face creation and
 * destruction, while m_Mutex guards one font's glyph caches.
 */
#include "Font.h"

#include "TextCodec.h"
#include "base/Log.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <numbers>

namespace gdi {

namespace {

// Open treats this positive value as a cell height, not an em size.
constexpr int kDefaultCell = 16;    // cell height of a request with height 0
// Both lfHeight and lfWidth are clamped to this magnitude before they are turned into 26.6 sizes.
constexpr int kMaxPixels = 16384;   // larger requests are held to this
// In 16.16 fixed point this is about 0.2; Render uses it as the xy entry of the shear matrix.
constexpr FT_Fixed kShear = 0x3333; // synthetic italic: x += 0.2 y

// One FreeType library for the process. Opening and closing faces goes through
// this lock; glyphs of different faces may then be loaded from several threads.
std::mutex& LibraryMutex() {
    // A function-local static, so its construction on first use is thread-safe.
    static std::mutex m;
    return m;
}

// Initialisation is tried once: after a failure s_bTried stays true, so every later call returns
// nullptr and Open fails.
FT_Library Library() { // LibraryMutex held
    static FT_Library s_lib = nullptr;
    static bool s_bTried = false;
    if (!s_bTried) {
        s_bTried = true;
        if (FT_Init_FreeType(&s_lib) != 0) {
            s_lib = nullptr;
            ZLog(LOG_TRACE, "FreeType could not be initialised; no text can be drawn");
        }
    }
    return s_lib;
}

// FcInit runs once per process; when it failed, Resolve returns false and EnumFontFaces returns an
// empty list.
bool FontconfigReady() { // LibraryMutex held
    static const bool s_bOk = FcInit() == FcTrue;
    return s_bOk;
}

// Where a request resolved to.
struct CResolved {
    std::string szFile;
    // The face index inside the file, passed to FT_New_Face so one face of a collection file can
    // be chosen.
    int iIndex = 0;
    // The first family of the match, which Open keeps as m_szFamily; empty when the match has
    // none.
    std::string szFamily;
};

// Folds only ASCII A to Z; other bytes, UTF-8 sequences included, pass unchanged, so cache keys
// and family comparisons ignore case only for ASCII letters.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// True when the matched font carries one of the families the request names
// or that the configuration binds to it (Arial -> Liberation Sans), as opposed
// to the weak defaults every unknown name receives.
bool MatchesRequest(FcPattern* pPat, FcPattern* pMatch) {
    // After substitution, the pattern's non-weak family values are the requested name plus the
    // families the configuration binds to it.
    std::vector<std::string> vBound;
    FcPatternIter it;
    FcPatternIterStart(pPat, &it);
    if (FcPatternFindIter(pPat, &it, FC_FAMILY)) {
        const int n = FcPatternIterValueCount(pPat, &it);
        for (int i = 0; i < n; ++i) {
            FcValue v;
            FcValueBinding b;
            if (FcPatternIterGetValue(pPat, &it, i, &v, &b) != FcResultMatch) continue;
            if (b != FcValueBindingWeak && v.type == FcTypeString)
                vBound.push_back(Lower(reinterpret_cast<const char*>(v.u.s)));
        }
    }
    FcChar8* psz = nullptr;
    // Any family of the match that equals a bound name, ignoring ASCII case, counts; e.g. "Arial"
    // bound to "Liberation Sans" and a match listing "Liberation Sans" gives true.
    for (int i = 0; FcPatternGetString(pMatch, FC_FAMILY, i, &psz) == FcResultMatch; ++i)
        if (std::find(vBound.begin(), vBound.end(), Lower(reinterpret_cast<char*>(psz))) !=
            vBound.end())
            return true;
    return false;
}

// Resolves a family, weight and slant to a font file (LibraryMutex held).
bool Resolve(const std::string& szFace, bool bBold, bool bItalic, CResolved& r) {
    // Holds only successful resolutions, so a failed lookup queries fontconfig again on every
    // request.
    static std::map<std::string, CResolved> s_Cache;
    // "Arial" bold italic gives "arial|bi"; regular gives "arial|"; an empty face gives "|" plus
    // the flags.
    const std::string szKey = Lower(szFace) + (bBold ? "|b" : "|") + (bItalic ? "i" : "");
    if (auto it = s_Cache.find(szKey); it != s_Cache.end()) return r = it->second, true;
    if (!FontconfigReady()) return false;

    FcPattern* pPat = FcPatternCreate();
    if (!pPat) return false;
    // An empty face asks for the generic sans-serif family; its cache key still begins with "|".
    const std::string szAsked = szFace.empty() ? std::string("sans-serif") : szFace;
    FcPatternAddString(pPat, FC_FAMILY, reinterpret_cast<const FcChar8*>(szAsked.c_str()));
    FcPatternAddInteger(pPat, FC_WEIGHT, bBold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pPat, FC_SLANT, bItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Only outline fonts are accepted, since Open scales the face to arbitrary pixel sizes.
    FcPatternAddBool(pPat, FC_SCALABLE, FcTrue);
    // Configuration substitution runs first and defaults second, so that both are in the pattern
    // before FcFontMatch.
    FcConfigSubstitute(nullptr, pPat, FcMatchPattern);
    FcDefaultSubstitute(pPat);
    FcResult res = FcResultNoMatch;
    FcPattern* pMatch = FcFontMatch(nullptr, pPat, &res);
    bool bOk = false;
    if (pMatch) {
        FcChar8* pszFile = nullptr;
        FcChar8* pszFamily = nullptr;
        int iIndex = 0;
        // A match with no file path counts as failure and is neither cached nor used.
        if (FcPatternGetString(pMatch, FC_FILE, 0, &pszFile) == FcResultMatch) {
            // Without an FC_INDEX value iIndex stays 0, the first face of the file.
            FcPatternGetInteger(pMatch, FC_INDEX, 0, &iIndex);
            r.szFile = reinterpret_cast<char*>(pszFile);
            r.iIndex = iIndex;
            r.szFamily = FcPatternGetString(pMatch, FC_FAMILY, 0, &pszFamily) == FcResultMatch
                             ? reinterpret_cast<char*>(pszFamily)
                             : std::string();
            // Only logs; the substitute family is still used. No check is made when the request
            // was empty.
            if (!szFace.empty() && !MatchesRequest(pPat, pMatch))
                ZLog(LOG_TRACE, "Font \"%s\" is not installed; using \"%s\"", szFace.c_str(),
                     r.szFamily.c_str());
            bOk = true;
        }
        FcPatternDestroy(pMatch);
    }
    FcPatternDestroy(pPat);
    if (bOk) s_Cache.emplace(szKey, r);
    return bOk;
}

// Rounds a double to 16.16 fixed point: 0.5 gives 32768 and -1 gives -65536.
FT_Fixed ToFixed(double d) {
    return static_cast<FT_Fixed>(std::lround(d * 65536.0));
}

} // namespace

// Faces are released under the same lock that creates them, because they share one FT_Library.
CFontImpl::~CFontImpl() {
    if (m_pFace) {
        std::lock_guard lock(LibraryMutex());
        FT_Done_Face(m_pFace);
    }
}

// Returns nullptr when no face could be opened; CreateFontIndirect then keeps a null
// implementation.
std::shared_ptr<CFontImpl> CFontImpl::Create(const LOGFONT& lf) {
    std::shared_ptr<CFontImpl> p(new CFontImpl);
    if (!p->Open(lf)) return nullptr;
    return p;
}

std::shared_ptr<CFontImpl> CFontImpl::Default() {
    // Made once and kept for the life of the process.
    static const std::shared_ptr<CFontImpl>* s_pDefault = [] {
        LOGFONT lf;
        return new std::shared_ptr<CFontImpl>(Create(lf));
    }();
    return *s_pDefault;
}

bool CFontImpl::Open(const LOGFONT& lf) {
    // The face name need not be NUL-terminated when it fills the array, so its length is bounded
    // by the array size.
    const std::size_t nName = strnlen(lf.lfFaceName, sizeof lf.lfFaceName);
    const std::string szFace = TextToUtf8(lf.lfFaceName, nName);
    // FW_DONTCARE counts as normal; weights from 600 up are bold, so 700 is bold and 500 is not.
    const int iWeight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : lf.lfWeight;
    const bool bBold = iWeight >= 600, bItalic = lf.lfItalic != 0;

    FT_Face face = nullptr;
    {
        std::lock_guard lock(LibraryMutex());
        FT_Library lib = Library();
        if (!lib) return false;
        CResolved r;
        // First the requested family; a resolved file that FreeType cannot open is logged and
        // dropped.
        if (Resolve(szFace, bBold, bItalic, r) &&
            FT_New_Face(lib, r.szFile.c_str(), r.iIndex, &face) != 0) {
            ZLog(LOG_TRACE, "Font file \"%s\" could not be opened", r.szFile.c_str());
            face = nullptr;
        }
        // The default family is tried only when a face was named, since an empty request already
        // asked for the default; r is overwritten by this second resolution.
        if (!face && !szFace.empty() && Resolve(std::string(), bBold, bItalic, r) &&
            FT_New_Face(lib, r.szFile.c_str(), r.iIndex, &face) != 0)
            face = nullptr;
        if (!face) {
            ZLog(LOG_TRACE, "No font face could be loaded for \"%s\"", szFace.c_str());
            return false;
        }
        // r holds whichever resolution produced the open face.
        m_szFamily = r.szFamily;
    }
    m_pFace = face;
    // A face without the asked weight or slant is emboldened or sheared. The
    // face's own records decide: the match reports the request's values.
    const auto* pOs2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // A version of 0xFFFF marks a missing OS/2 table in FreeType; a weight class of 600 or more
    // counts as bold, the same threshold as the request.
    const bool bFaceBold = (face->style_flags & FT_STYLE_FLAG_BOLD) ||
                           (pOs2 && pOs2->version != 0xFFFF && pOs2->usWeightClass >= 600);
    m_bEmbolden = bBold && !bFaceBold;
    // Only the face's italic style flag stops the shear.
    m_bShear = bItalic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    // The Unicode map is preferred; a face without one may use a Microsoft symbol map, and
    // m_bSymbolMap makes Glyph also try U+F000 plus the byte.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        m_bSymbolMap = FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0;

    // Vertical metrics in font units: the Windows ascent and descent when the
    // face has them, as they define the cell.
    const double dUnits = face->units_per_EM > 0 ? face->units_per_EM : 1000.0;
    double dAsc = face->ascender, dDesc = -face->descender;
    double dAvg = 0, dStrikePos = 0, dStrikeSize = 0;
    if (pOs2 && pOs2->version != 0xFFFF) {
        // The Windows ascent and descent replace FreeType's only when their sum is positive.
        if (pOs2->usWinAscent + pOs2->usWinDescent > 0)
            dAsc = pOs2->usWinAscent, dDesc = pOs2->usWinDescent;
        dAvg = pOs2->xAvgCharWidth;
        dStrikePos = pOs2->yStrikeoutPosition;
        dStrikeSize = pOs2->yStrikeoutSize;
    }
    // As a last resort, the em is split into 80 % ascent and 20 % descent.
    if (dAsc + dDesc <= 0) dAsc = dUnits * 0.8, dDesc = dUnits * 0.2;

    int iHeight = lf.lfHeight == 0 ? kDefaultCell : lf.lfHeight;
    iHeight = std::clamp(iHeight, -kMaxPixels, kMaxPixels);
    // Positive: the cell (ascent + descent); negative: the em square.
    const double dPpemY = iHeight > 0 ? iHeight * dUnits / (dAsc + dDesc) : -double(iHeight);
    double dPpemX = dPpemY;
    if (lf.lfWidth != 0) {
        const double dWidth = std::min(std::abs(double(lf.lfWidth)), double(kMaxPixels));
        // lfWidth is an average character width: width 8 with xAvgCharWidth 1000 and 2048 units
        // gives 8 × 2048 / 1000 ≈ 16.38 px; with no average, the width is doubled.
        dPpemX = dAvg > 0 ? dWidth * dUnits / dAvg : dWidth * 2;
    }
    auto to266 = [](double d) {
        // Converts pixels to 26.6 units, at least 1/64 px; e.g. 14.32 gives 916.
        return static_cast<FT_F26Dot6>(std::max(1.0, std::round(d * 64)));
    };
    // At 72 dpi, points equal pixels, so the 26.6 values are pixel sizes. A failure is only
    // logged, and the metrics below then follow whatever scale the face keeps.
    if (FT_Set_Char_Size(face, to266(dPpemX), to266(dPpemY), 72, 72) != 0)
        ZLog(LOG_TRACE, "Font \"%s\" cannot be scaled to %d pixels", m_szFamily.c_str(), iHeight);

    // Metrics at the scale the face really took (hinting may round the em size).
    const double dScaleY = face->size ? face->size->metrics.y_scale / 65536.0 / 64.0 : 0;
    const double dPpem = dScaleY * dUnits;
    m_iAscent = static_cast<int>(std::lround(dAsc * dScaleY));
    // For a positive height, the descent is the remainder, so the cell is exact: cell 16 with
    // ascent 13 gives descent 3. For a negative height, it is scaled from the face.
    m_iDescent = iHeight > 0 ? std::max(0, iHeight - m_iAscent)
                             : static_cast<int>(std::lround(dDesc * dScaleY));

    // Bars: the face's own underline, the strike-out stroke from its OS/2 table.
    const double dThick =
        face->underline_thickness > 0 ? face->underline_thickness * dScaleY : dPpem / 14;
    m_iUnderlineHeight = std::max(1, static_cast<int>(std::lround(dThick)));
    const double dUnderPos =
        face->underline_position != 0 ? -face->underline_position * dScaleY : dPpem / 10;
    // The bar is centred on the position and then kept inside the descent: position 2.1 and height
    // 1 give lround(1.6) = 2, within [0, descent 3 − 1].
    m_iUnderlineTop = static_cast<int>(std::lround(dUnderPos - m_iUnderlineHeight / 2.0));
    m_iUnderlineTop = std::clamp(m_iUnderlineTop, 0, std::max(0, m_iDescent - m_iUnderlineHeight));
    m_iStrikeOutHeight = std::max(
        1, static_cast<int>(std::lround(dStrikeSize > 0 ? dStrikeSize * dScaleY : dThick)));
    // Without an OS/2 value, the stroke sits a third of the ascent above the baseline; it is
    // stored negative because positive offsets run below the baseline.
    const double dStrikeTop = dStrikePos > 0 ? dStrikePos * dScaleY : m_iAscent / 3.0;
    m_iStrikeOutTop = -static_cast<int>(std::lround(dStrikeTop));
    m_bUnderline = lf.lfUnderline != 0;
    m_bStrikeOut = lf.lfStrikeOut != 0;

    // Synthetic bold widens each stroke by a 24th of the em, at least a pixel.
    m_lEmbolden = m_bEmbolden ? std::max(64L, static_cast<long>(std::lround(dPpem * 64 / 24))) : 0;

    // Tenths of a degree normalised to 0..3599, including negatives: -900 becomes 2700.
    m_iEscapement = ((lf.lfEscapement % 3600) + 3600) % 3600;
    // Quarter turns take exact values, so ToFixed yields exact 0 and ±65536 and no rounding error
    // from cos and sin.
    switch (m_iEscapement) {
    case 0:
        m_dCos = 1, m_dSin = 0;
        break;
    case 900:
        m_dCos = 0, m_dSin = 1;
        break;
    case 1800:
        m_dCos = -1, m_dSin = 0;
        break;
    case 2700:
        m_dCos = 0, m_dSin = -1;
        break;
    default: {
        // Tenths of a degree to radians: 450 gives π/4.
        const double a = m_iEscapement * std::numbers::pi / 1800.0;
        m_dCos = std::cos(a), m_dSin = std::sin(a);
    }
    }
    return true;
}

// Each output entry points into this font's caches; an entry is null for a control character that
// has no glyph.
void CFontImpl::GetGlyphs(const char32_t* pc, std::size_t n, std::vector<const CGlyph*>& vOut) {
    vOut.resize(n);
    // The lock covers both caches and the face's single glyph slot that Render loads into.
    std::lock_guard lock(m_Mutex);
    for (std::size_t i = 0; i < n; ++i)
        vOut[i] = Glyph(pc[i]);
}

const CGlyph* CFontImpl::Glyph(char32_t c) {
    // The array is a fast path for code points below 256; a cached null glyph leaves the array
    // entry null, so it is answered by the map lookup below.
    if (c < 256 && m_aLatin[c]) return m_aLatin[c];
    if (auto it = m_Glyphs.find(c); it != m_Glyphs.end()) return it->second.get();

    unsigned uIndex = 0;
    if (m_bSymbolMap) {
        // Symbol faces place their glyphs at U+F000 + the byte.
        uIndex = FT_Get_Char_Index(m_pFace, c);
        // E.g. byte 0x41 in a symbol face is looked up again as U+F041.
        if (uIndex == 0 && c < 256) uIndex = FT_Get_Char_Index(m_pFace, 0xF000 + c);
    } else {
        uIndex = FT_Get_Char_Index(m_pFace, c);
    }
    // C0 controls, DEL and C1 controls.
    const bool bControl = c < 0x20 || (c >= 0x7F && c < 0xA0);
    auto pGlyph = std::make_unique<CGlyph>();
    // A control character without its own glyph draws nothing and takes no
    // room; any other character the face lacks shows the face's missing-glyph box.
    if (uIndex == 0 && bControl) {
        // The null result is still cached, so the lookup is not repeated.
        pGlyph.reset();
    } else if (!Render(uIndex, *pGlyph)) {
        // Caches a glyph with no runs, so the failed render is not retried; its advance is
        // whatever Render set before failing.
        pGlyph->vRuns.clear();
    }
    const CGlyph* pOut = pGlyph.get();
    // Stored both in the map, which owns the glyph, and in the Latin array for code points below
    // 256.
    auto& slot = m_Glyphs[c];
    slot = std::move(pGlyph);
    if (c < 256) m_aLatin[c] = pOut;
    return pOut;
}

bool CFontImpl::Render(unsigned uIndex, CGlyph& g) {
    FT_Face face = m_pFace;
    // Monochrome hinting first, then an unhinted load if that fails; embedded bitmaps are excluded
    // so that the outline can be transformed.
    if (FT_Load_Glyph(face, uIndex, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0 &&
        FT_Load_Glyph(face, uIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return false;
    FT_GlyphSlot slot = face->glyph;
    // The 26.6 advance rounded to whole pixels, e.g. (576 + 32) >> 6 = 9; it is taken before the
    // shear and rotation, which therefore never change it.
    g.iAdvance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Outline* pOutline = &slot->outline;
        if (m_lEmbolden) {
            FT_Outline_Embolden(pOutline, m_lEmbolden);
            // The advance grows by the embolden strength, so 64 adds one pixel.
            g.iAdvance += static_cast<int>((m_lEmbolden + 32) >> 6);
        }
        if (m_bShear) {
            // With xx = yy = 1 and xy ≈ 0.2, x' = x + 0.2y, so points above the baseline lean
            // right; the shear is applied before the rotation so the slant follows the text
            // direction.
            FT_Matrix m{0x10000, kShear, 0, 0x10000};
            FT_Outline_Transform(pOutline, &m);
        }
        if (m_iEscapement != 0) {
            // FreeType's y points up, so counter-clockwise is the usual rotation.
            FT_Matrix m{ToFixed(m_dCos), ToFixed(-m_dSin), ToFixed(m_dSin), ToFixed(m_dCos)};
            FT_Outline_Transform(pOutline, &m);
        }
    }
    // Outlines are rasterised in monochrome; a glyph already in bitmap form is used as it is.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return false;
    const FT_Bitmap& bm = slot->bitmap;
    // Other pixel modes succeed with no runs and no ink rectangle.
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO && bm.pixel_mode != FT_PIXEL_MODE_GRAY) return true;

    // Rows to runs of set pixels; rows run down from the glyph's top.
    const int iLeft = slot->bitmap_left, iTop = -slot->bitmap_top;
    g.rcInk = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (unsigned r = 0; r < bm.rows; ++r) {
        // pitch may be negative, so the offset is computed as a signed ptrdiff_t.
        const unsigned char* pRow = bm.buffer + std::ptrdiff_t(r) * bm.pitch;
        const bool bMono = bm.pixel_mode == FT_PIXEL_MODE_MONO;
        auto bit = [&](unsigned x) {
            // Mono rows are read most significant bit first; gray pixels count as set from 128 up.
            return bMono ? (pRow[x >> 3] >> (7 - (x & 7))) & 1 : pRow[x] >= 128;
        };
        for (unsigned x = 0; x < bm.width;) {
            // In mono rows, a whole zero byte at a byte boundary skips 8 pixels at once.
            if (bMono && (x & 7) == 0 && pRow[x >> 3] == 0) {
                x += 8;
                continue;
            }
            if (!bit(x)) {
                ++x;
                continue;
            }
            const unsigned x0 = x;
            while (x < bm.width && bit(x))
                ++x;
            // A run covers [x0, x1) on row dy: bitmap_left 1, bitmap_top 10, and set pixels 2 to 4
            // of row 0 give dy −10, x0 3, x1 5.
            const CGlyphRun run{iTop + int(r), iLeft + int(x0), iLeft + int(x)};
            g.vRuns.push_back(run);
            g.rcInk.left = std::min(g.rcInk.left, run.x0);
            g.rcInk.right = std::max(g.rcInk.right, run.x1);
            g.rcInk.top = std::min(g.rcInk.top, run.dy);
            // The ink rectangle's right and bottom edges are exclusive.
            g.rcInk.bottom = std::max(g.rcInk.bottom, run.dy + 1);
        }
    }
    // With no runs, the inverted sentinel rectangle is replaced by an empty one.
    if (g.vRuns.empty()) g.rcInk = {};
    return true;
}

// Always returns a CFont holding the LOGFONT; m_pImpl is null when no face opened or memory ran
// out.
CFont CFont::CreateFontIndirect(const LOGFONT& lf) {
    CFont f;
    f.m_lf = lf;
    try {
        f.m_pImpl = CFontImpl::Create(lf);
    } catch (const std::bad_alloc&) {
        ZLog(LOG_TRACE, "Out of memory creating a font");
        f.m_pImpl.reset();
    }
    return f;
}

namespace {

// Code points that stand for each character set: a face covering them all
// (the first row: nearly all) supports it.
struct CCharSetProbe {
    BYTE uCharSet;
    // Inclusive code-point ranges, every one of which must be present for the character set to
    // count.
    std::vector<std::pair<FcChar32, FcChar32>> vRanges;
};

const std::vector<CCharSetProbe>& Probes() {
    static const std::vector<CCharSetProbe> s_v = {
        {EASTEUROPE_CHARSET,
         {{0x104, 0x105},
          {0x10C, 0x10C},
          {0x141, 0x141},
          {0x150, 0x150},
          {0x158, 0x158},
          {0x160, 0x160},
          {0x17D, 0x17D}}},
        {RUSSIAN_CHARSET, {{0x410, 0x44F}}},
        {GREEK_CHARSET, {{0x391, 0x3A1}, {0x3A3, 0x3A9}, {0x3B1, 0x3C9}}},
        {TURKISH_CHARSET, {{0x11E, 0x11F}, {0x130, 0x131}, {0x15E, 0x15F}}},
        {HEBREW_CHARSET, {{0x5D0, 0x5EA}}},
        {ARABIC_CHARSET, {{0x627, 0x63A}}},
        {BALTIC_CHARSET,
         {{0x100, 0x101},
          {0x112, 0x113},
          {0x122, 0x122},
          {0x136, 0x136},
          {0x13B, 0x13B},
          {0x145, 0x145},
          {0x156, 0x156},
          {0x16A, 0x16A}}},
        {VIETNAMESE_CHARSET, {{0x1A0, 0x1A1}, {0x1AF, 0x1B0}, {0x110, 0x111}, {0x1EA0, 0x1EA1}}},
        {THAI_CHARSET, {{0xE01, 0xE2E}}},
        {SHIFTJIS_CHARSET,
         {{0x3042, 0x3042}, {0x30A2, 0x30A2}, {0x65E5, 0x65E5}, {0x672C, 0x672C}}},
        {HANGUL_CHARSET, {{0xAC00, 0xAC00}, {0xB098, 0xB098}, {0xD55C, 0xD55C}}},
        {GB2312_CHARSET, {{0x4E2D, 0x4E2D}, {0x6587, 0x6587}, {0x4F53, 0x4F53}}},
        {CHINESEBIG5_CHARSET, {{0x4E2D, 0x4E2D}, {0x6587, 0x6587}, {0x9AD4, 0x9AD4}}},
    };
    return s_v;
}

// Inclusive at both ends; a single point is given as {c, c}.
bool Covers(const FcCharSet* pSet, FcChar32 a, FcChar32 b) {
    for (FcChar32 c = a; c <= b; ++c)
        if (!FcCharSetHasChar(pSet, c)) return false;
    return true;
}

// Latin-1 counts when nearly all of its printable characters are there.
bool CoversLatin1(const FcCharSet* pSet) {
    // 0x20 to 0xFF less 0x7F to 0x9F is 191 characters; with nHave × 20 ≥ 191 × 19, at least 182
    // are needed, so up to 9 may be missing.
    int nHave = 0, nAll = 0;
    for (FcChar32 c = 0x20; c < 0x100; ++c) {
        if (c >= 0x7F && c < 0xA0) continue;
        ++nAll;
        nHave += FcCharSetHasChar(pSet, c) ? 1 : 0;
    }
    return nHave * 20 >= nAll * 19;
}

bool LessNoCase(const std::string& a, const std::string& b) {
    const std::string la = Lower(a), lb = Lower(b);
    // Names equal except for case are ordered bytewise, so the comparison stays a strict ordering.
    return la != lb ? la < lb : a < b;
}

} // namespace

std::vector<CFaceInfo> EnumFontFaces() {
    std::vector<CFaceInfo> vOut;
    try {
        std::lock_guard lock(LibraryMutex());
        if (!FontconfigReady()) return vOut;
        FcPattern* pPat = FcPatternCreate();
        // Only the family, the charset and the symbol flag are fetched for each font.
        FcObjectSet* pSet = FcObjectSetBuild(FC_FAMILY, FC_CHARSET, FC_SYMBOL, nullptr);
        FcPatternAddBool(pPat, FC_SCALABLE, FcTrue);
        // If the pattern or the object set could not be made, nothing is listed.
        FcFontSet* pFonts = pPat && pSet ? FcFontList(nullptr, pPat, pSet) : nullptr;
        // Lower-cased name -> entry, so a family is listed once.
        std::map<std::string, CFaceInfo> byName;
        for (int i = 0; pFonts && i < pFonts->nfont; ++i) {
            FcPattern* pFont = pFonts->fonts[i];
            std::vector<BYTE> vSets;
            FcCharSet* pChars = nullptr;
            FcBool bSymbol = FcFalse;
            FcPatternGetBool(pFont, FC_SYMBOL, 0, &bSymbol);
            if (FcPatternGetCharSet(pFont, FC_CHARSET, 0, &pChars) == FcResultMatch) {
                // A symbol font never gets ANSI.
                if (!bSymbol && CoversLatin1(pChars)) vSets.push_back(ANSI_CHARSET);
                for (const CCharSetProbe& probe : Probes()) {
                    bool bAll = true;
                    for (auto [a, b] : probe.vRanges)
                        bAll = bAll && Covers(pChars, a, b);
                    if (bAll) vSets.push_back(probe.uCharSet);
                }
                // A font with no detected set whose A to Z sit at U+F041..U+F05A is treated as a
                // symbol font.
                if (!bSymbol && vSets.empty() && Covers(pChars, 0xF041, 0xF05A)) bSymbol = FcTrue;
            }
            // SYMBOL goes first; DEFAULT is used only when nothing else applies.
            if (bSymbol) vSets.insert(vSets.begin(), SYMBOL_CHARSET);
            if (vSets.empty()) vSets.push_back(DEFAULT_CHARSET);
            FcChar8* pszFamily = nullptr;
            // Every family name a font carries gets an entry, and a family's sets are the union
            // over all its fonts.
            for (int k = 0; FcPatternGetString(pFont, FC_FAMILY, k, &pszFamily) == FcResultMatch;
                 ++k) {
                const std::string szName = reinterpret_cast<char*>(pszFamily);
                CFaceInfo& info = byName[Lower(szName)];
                // The first spelling seen becomes the displayed name.
                if (info.szName.empty()) info.szName = szName;
                for (BYTE u : vSets)
                    if (std::find(info.vCharSets.begin(), info.vCharSets.end(), u) ==
                        info.vCharSets.end())
                        info.vCharSets.push_back(u);
            }
        }
        if (pFonts) FcFontSetDestroy(pFonts);
        if (pSet) FcObjectSetDestroy(pSet);
        if (pPat) FcPatternDestroy(pPat);
        for (auto& [szKey, info] : byName) {
            // ANSI first, then the rest in numeric order.
            std::sort(info.vCharSets.begin(), info.vCharSets.end());
            vOut.push_back(std::move(info));
        }
        // The final list is ordered case-insensitively by name.
        std::sort(vOut.begin(), vOut.end(), [](const CFaceInfo& a, const CFaceInfo& b) {
            return LessNoCase(a.szName, b.szName);
        });
    } catch (const std::bad_alloc&) {
        ZLog(LOG_TRACE, "Out of memory listing the fonts");
        vOut.clear();
    }
    return vOut;
}

} // namespace gdi

// Under LeakSanitizer (sanitizer builds only): fontconfig keeps its
// configuration and caches in blocks that cannot be traced back to a root at
// exit. They belong to the library, not to us.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer reads this hook at start-up; the string suppresses reports whose allocation
    // stack passes through libfontconfig.so.
    return "leak:libfontconfig.so\n";
}
