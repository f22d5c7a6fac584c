// Helpers for the tile and relief effect tests: a structured original, one
// render through a specification, and a reader of the PostScript we write.
#pragma once

#include "TestSupport.h"
#include "base/Log.h"
#include "effects/Effects.h"
#include "engine/Pipeline.h"
#include "engine/RenderContext.h"
#include "imaging/DADC.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fxtest {

// An effect of type T as fnSet leaves it, with a seed.
template <class T> CFilSpec Spec(std::function<void(T&)> fnSet, unsigned uSeed = 5) {
    CFilSpec spec;
    spec.SetFilter(T::FILTER_TYPE, false);
    fnSet(*static_cast<T*>(spec.Filter()));
    spec.m_uSeed = uSeed;
    return spec;
}

// The effects installed, boxes kept from the screen, a folder for files, and
// the log's pending error cleared after each test.
class CEffectTest : public ::testing::Test {
protected:
    void SetUp() override { InstallEffects(); }
    void TearDown() override { TheLogger().Reset(); }
    CScopedSink m_Sink;
    CTempDir m_Dir;
};

// A diagonal gradient with a bright disc: every height and colour occurs.
inline CDADC Original(int w, int h) {
    CDADC d(SIZE{w, h});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool bDisc =
                (x - w * 2 / 3) * (x - w * 2 / 3) + (y - h / 3) * (y - h / 3) < (w * h) / 30;
            const COLORREF c = bDisc ? RGB(250, 240, 60)
                                     : RGB(x * 255 / w, y * 255 / h, (x + y) * 127 / (w + h) + 60);
            std::uint8_t* p = d.Row(y) + std::size_t(x) * 3;
            p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
        }
    return d;
}

inline COLORREF Pixel(const CDADC& d, int x, int y) {
    const std::uint8_t* p = d.Row(y) + std::size_t(x) * 3;
    return RGB(p[2], p[1], p[0]);
}

// A picture of one colour.
inline CDADC Flat(int w, int h, COLORREF c) {
    CDADC d(SIZE{w, h});
    d.GetDC()->FillSolidRect(0, 0, w, h, c);
    return d;
}

// The colours within a rectangle, or the whole picture.
inline std::set<COLORREF> Colours(const CDADC& d, RECT rc) {
    std::set<COLORREF> s;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            s.insert(Pixel(d, x, y));
    return s;
}
inline std::set<COLORREF> Colours(const CDADC& d) {
    return Colours(d, RECT{0, 0, d.Width(), d.Height()});
}

struct CRender {
    bool bOk = false;
    CDADC out;
    explicit CRender(SIZE sz) : out(sz) {}
    std::vector<std::uint8_t> Bytes() const { return {out.Bits(), out.Bits() + out.ImageBytes()}; }
};

// Renders the specification at the anti-alias level into an output filled
// with colFill first; a vector file is written when a name is given.
inline CRender Render(const CFilSpec& specIn, const CDADC& original, int iAA,
                      const std::string& szVector = "", COLORREF colFill = RGB(255, 0, 255),
                      bool bAbort = false) {
    CFilSpec spec(specIn);
    CDADC in(original), drw(original.Size());
    CRender r(SIZE{original.Width() * iAA, original.Height() * iAA});
    r.out.GetDC()->FillSolidRect(0, 0, r.out.Width(), r.out.Height(), colFill);
    CRenderContext progress;
    if (bAbort) progress.RequestAbort();
    spec.SetProgress(&progress);
    const CVectorSettings vs{szVector, 0.0};
    spec.SetDCs(&drw, &r.out, &in, szVector.empty() ? nullptr : &vs);
    r.bOk = spec.Apply();
    return r;
}

// The bytes of a whole render, the effect's output and the mixed result at the
// original's size, each step expected to succeed.
struct CMixedRender {
    std::vector<std::uint8_t> vOut, vDrw;
};
inline CMixedRender RenderAndMix(const CFilSpec& specIn, const CDADC& original, int iAA) {
    CFilSpec spec(specIn);
    CDADC in(original), drw(original.Size());
    CDADC out(SIZE{original.Width() * iAA, original.Height() * iAA});
    CRenderContext progress;
    spec.SetProgress(&progress);
    EXPECT_TRUE(spec.SetDCs(&drw, &out, &in, nullptr));
    EXPECT_TRUE(spec.Apply()) << spec.GetFilterName() << ": " << TheLogger().PendingText();
    EXPECT_TRUE(spec.MixResult()) << spec.GetFilterName();
    return {{out.Bits(), out.Bits() + out.ImageBytes()},
            {drw.Bits(), drw.Bits() + drw.ImageBytes()}};
}

// What a vector file paints: each fill with its colour and path, each stroke.
struct CPsShape {
    COLORREF col = 0;
    std::vector<std::pair<double, double>> pts;
    bool bFill = false;
};

// Reads the operators we write (setrgbcolor, moveto, lineto, fill, stroke)
// as a token stream; coordinates are output pixels.
inline std::vector<CPsShape> ReadPs(const std::string& szFile) {
    std::ifstream f(szFile);
    std::vector<CPsShape> shapes;
    std::vector<double> stack;
    CPsShape cur;
    COLORREF col = 0;
    std::string tok;
    bool bPage = false; // after the page transform
    while (f >> tok) {
        char* pEnd = nullptr;
        const double v = std::strtod(tok.c_str(), &pEnd);
        if (pEnd && *pEnd == '\0' && pEnd != tok.c_str()) {
            stack.push_back(v);
            continue;
        }
        if (tok == "translate") bPage = true;
        if (bPage && tok == "setrgbcolor" && stack.size() >= 3) {
            const std::size_t n = stack.size();
            col = RGB(int(stack[n - 3] * 255 + 0.5), int(stack[n - 2] * 255 + 0.5),
                      int(stack[n - 1] * 255 + 0.5));
        } else if (bPage && tok == "moveto" && stack.size() >= 2) {
            cur.pts = {{stack[stack.size() - 2], stack.back()}};
        } else if (bPage && tok == "lineto" && stack.size() >= 2) {
            cur.pts.push_back({stack[stack.size() - 2], stack.back()});
        } else if (bPage && (tok == "fill" || tok == "stroke")) {
            cur.col = col;
            cur.bFill = tok == "fill";
            shapes.push_back(cur);
            cur = CPsShape{};
        }
        stack.clear();
    }
    return shapes;
}

// True when ghostscript renders the file without error; a message when it
// cannot be run at all.
inline int RunGhostscript(const std::string& szFile) {
    const std::string szCmd =
        "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage '" + szFile + "' >/dev/null 2>&1";
    return std::system(szCmd.c_str());
}

inline bool HaveGhostscript() {
    return std::system("gs --version >/dev/null 2>&1") == 0;
}

} // namespace fxtest
