// Throughput of the raster layer, each case beside the same work done by
// Cairo with anti-aliasing off, in one run: large filled polygons and
// ellipses, 100,000 short wide-pen strokes, 10,000 short text runs and a
// stretch of a 12-megapixel surface.
#include "base/ZrfMath.h"
#include "gdi/Dc.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstring>

using namespace gdi;

namespace {

// Both kinds of surface are W by H, so every pixel rate below is counted against 12,000,000 pixels
// per full-surface iteration.
constexpr int W = 4000, H = 3000;

// pBm is declared before dc, so the bitmap exists when the constructor selects it, and dc is
// destroyed before the bitmap it draws into.
struct CSurface {
    std::unique_ptr<CBitmap> pBm = CBitmap::Create(W, H, 24);
    CDC dc;
    CSurface() { dc.SelectBitmap(pBm.get()); }
};

struct CCairo {
    // RGB24 is Cairo's format without alpha. cr is made after pSurface by declaration order, and
    // the destructor releases them in the reverse order.
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(pSurface);
    // Anti-aliasing is off, so both sides set hard-edged pixels and the comparison is of like
    // work.
    CCairo() { cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE); }
    ~CCairo() {
        cairo_destroy(cr);
        cairo_surface_destroy(pSurface);
    }
};

// A 40-point star spanning most of the surface.
std::vector<POINT> BigStar() {
    std::vector<POINT> v;
    for (int i = 0; i < 40; ++i) {
        // Even points lie at radius 0.25*H = 750 and odd points at 0.45*H = 1350, with x stretched
        // by 1.3. The outer points therefore reach x 2000±1755 and y 1500±1350, inside the 4000 by
        // 3000 surface.
        const double a = i * TWO_PI / 40, r = (i % 2 ? 0.45 : 0.25) * H;
        v.push_back({static_cast<int>(W / 2 + 1.3 * r * std::cos(a)),
                     static_cast<int>(H / 2 + r * std::sin(a))});
    }
    return v;
}

void SetPixelsRate(benchmark::State& state, double dPixelsPerIteration) {
    // The counter is in millions of pixels per iteration and is turned into a rate by the
    // iteration count and time. The fills are credited with the whole surface area, not the area
    // the shape covers.
    state.counters["Mpixel/s"] = benchmark::Counter(dPixelsPerIteration * 1e-6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PolygonFill_Zarfex(benchmark::State& state) {
    CSurface s;
    const auto star = BigStar();
    // The null pen leaves only the brush fill, matching cairo_fill with no stroke.
    s.dc.SelectPen(StockPen(NULL_PEN));
    s.dc.SelectBrush({EBrushStyle::Solid, RGB(200, 100, 50)});
    for (auto _ : state) s.dc.Polygon(star.data(), static_cast<int>(star.size()));
    SetPixelsRate(state, double(W) * H);
}

void BM_PolygonFill_Cairo(benchmark::State& state) {
    CCairo c;
    const auto star = BigStar();
    cairo_set_source_rgb(c.cr, 0.8, 0.4, 0.2);
    for (auto _ : state) {
        // cairo_fill consumes the path, so each iteration builds it again from the first point.
        cairo_move_to(c.cr, star[0].x, star[0].y);
        for (const POINT& p : star) cairo_line_to(c.cr, p.x, p.y);
        cairo_close_path(c.cr);
        cairo_fill(c.cr);
    }
    SetPixelsRate(state, double(W) * H);
}

void BM_EllipseFill_Zarfex(benchmark::State& state) {
    CSurface s;
    s.dc.SelectPen(StockPen(NULL_PEN));
    s.dc.SelectBrush({EBrushStyle::Solid, RGB(20, 100, 200)});
    for (auto _ : state) s.dc.Ellipse(0, 0, W, H);
    SetPixelsRate(state, double(W) * H);
}

void BM_EllipseFill_Cairo(benchmark::State& state) {
    CCairo c;
    cairo_set_source_rgb(c.cr, 0.1, 0.4, 0.8);
    for (auto _ : state) {
        // The unit circle is traced under a scale to W/2 by H/2. The transform is restored before
        // the fill, and the path already traced keeps its ellipse shape.
        cairo_save(c.cr);
        cairo_translate(c.cr, W / 2.0, H / 2.0);
        cairo_scale(c.cr, W / 2.0, H / 2.0);
        cairo_arc(c.cr, 0, 0, 1, 0, TWO_PI);
        cairo_restore(c.cr);
        cairo_fill(c.cr);
    }
    SetPixelsRate(state, double(W) * H);
}

// 100,000 strokes of 10 to 40 pixels, 3 to 12 wide, in random places.
struct CStroke {
    int x0, y0, x1, y1, w;
    COLORREF col;
};

std::vector<CStroke> Strokes() {
    // Each side calls Strokes(), and the fixed seed gives both the same 100,000 strokes.
    SeedRandom(7);
    std::vector<CStroke> v(100000);
    for (CStroke& s : v) {
        s.x0 = RandomInt(0, W - 1), s.y0 = RandomInt(0, H - 1);
        const double a = RandomReal(0, TWO_PI), len = RandomReal(10, 40);
        // Strokes near an edge can end up to 40 pixels outside the surface, so both sides also
        // clip.
        s.x1 = s.x0 + static_cast<int>(len * std::cos(a));
        s.y1 = s.y0 + static_cast<int>(len * std::sin(a));
        s.w = RandomInt(3, 12);
        s.col = RandomColour();
    }
    return v;
}

void BM_WideStrokes_Zarfex(benchmark::State& state) {
    CSurface s;
    const auto v = Strokes();
    for (auto _ : state)
        for (const CStroke& k : v) {
            // A pen is made and selected for every stroke, just as the Cairo side sets colour and
            // width per stroke, so that cost is in the timing.
            s.dc.SelectPen({PS_SOLID, k.w, k.col});
            s.dc.MoveTo(k.x0, k.y0);
            s.dc.LineTo(k.x1, k.y1);
        }
    state.counters["strokes/s"] =
        benchmark::Counter(double(v.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WideStrokes_Cairo(benchmark::State& state) {
    CCairo c;
    const auto v = Strokes();
    cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    for (auto _ : state)
        for (const CStroke& k : v) {
            cairo_set_source_rgb(c.cr, GetRValue(k.col) / 255.0, GetGValue(k.col) / 255.0,
                                 GetBValue(k.col) / 255.0);
            cairo_set_line_width(c.cr, k.w);
            // The half-pixel offset puts the endpoints on pixel centres in Cairo's coordinates.
            cairo_move_to(c.cr, k.x0 + 0.5, k.y0 + 0.5);
            cairo_line_to(c.cr, k.x1 + 0.5, k.y1 + 0.5);
            cairo_stroke(c.cr);
        }
    state.counters["strokes/s"] =
        benchmark::Counter(double(v.size()), benchmark::Counter::kIsIterationInvariantRate);
}

// The text is 9 characters long, the count passed to TextOut.
constexpr const char* TEXT = "Zarfex 13";

void BM_TextRuns_Zarfex(benchmark::State& state) {
    CSurface s;
    LOGFONT lf;
    lf.lfHeight = -20;
    std::strcpy(lf.lfFaceName, "Arial");
    s.dc.SelectFont(CFont::CreateFontIndirect(lf));
    // With a transparent background only the glyphs are painted.
    s.dc.SetBkMode(TRANSPARENT);
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i)
            s.dc.TextOut((i * 37) % (W - 100), (i * 53) % (H - 30), TEXT, 9);
    state.counters["runs/s"] =
        benchmark::Counter(10000, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TextRuns_Cairo(benchmark::State& state) {
    CCairo c;
    cairo_select_font_face(c.cr, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(c.cr, 20);
    // cairo_set_font_options copies the options, so they can be destroyed at once.
    cairo_font_options_t* pOptions = cairo_font_options_create();
    cairo_font_options_set_antialias(pOptions, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(c.cr, pOptions);
    cairo_font_options_destroy(pOptions);
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i) {
            // Cairo places text by its baseline, so 16 pixels are added to bring each run down by
            // about its ascent.
            cairo_move_to(c.cr, (i * 37) % (W - 100), (i * 53) % (H - 30) + 16);
            cairo_show_text(c.cr, TEXT);
        }
    state.counters["runs/s"] =
        benchmark::Counter(10000, benchmark::Counter::kIsIterationInvariantRate);
}

// A mirrored copy of a whole 12-megapixel surface, and a reduction by two.
void BM_StretchBlt12MP_Zarfex(benchmark::State& state) {
    CSurface a, b;
    // range(0) is 0 for the mirrored copy and 1 for the reduction by two.
    const bool bReduce = state.range(0);
    for (auto _ : state) {
        if (bReduce)
            b.dc.StretchBlt(0, 0, W / 2, H / 2, &a.dc, 0, 0, W, H, SRCCOPY);
        else
            b.dc.StretchBlt(0, 0, W, H, &a.dc, W, 0, -W, H, SRCCOPY);
    }
    // The reduction writes only (W/2)*(H/2) = 3,000,000 destination pixels, so only those are
    // credited.
    SetPixelsRate(state, bReduce ? double(W) * H / 4 : double(W) * H);
}

void BM_StretchBlt12MP_Cairo(benchmark::State& state) {
    CCairo a, b;
    const bool bReduce = state.range(0);
    for (auto _ : state) {
        cairo_save(b.cr);
        if (bReduce) {
            cairo_scale(b.cr, 0.5, 0.5);
        } else {
            // Translating by W and scaling x by -1 maps x to W - x, the same mirror. The nearest
            // filter avoids any interpolation.
            cairo_translate(b.cr, W, 0);
            cairo_scale(b.cr, -1, 1);
        }
        cairo_set_source_surface(b.cr, a.pSurface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(b.cr), CAIRO_FILTER_NEAREST);
        cairo_paint(b.cr);
        cairo_restore(b.cr);
    }
    SetPixelsRate(state, bReduce ? double(W) * H / 4 : double(W) * H);
}

} // namespace

// Each Zarfex case is registered just before its Cairo twin, so they run side by side.
BENCHMARK(BM_PolygonFill_Zarfex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonFill_Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EllipseFill_Zarfex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EllipseFill_Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideStrokes_Zarfex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideStrokes_Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextRuns_Zarfex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextRuns_Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchBlt12MP_Zarfex)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchBlt12MP_Cairo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
