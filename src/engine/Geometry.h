// Geometry shared by effects: a grid of nearly square cells over an image, and
// the contour tracer that follows iso-lines through a byte map and hands each
// line to the drawing routine of the effect that asked for it. Both work in
// image pixels and own no surface.
#pragma once

#include "base/WinTypes.h"

#include <cstdint>
#include <functional>

class CRenderContext;
namespace gdi {
class CDC;
}

struct CRealPoint {
    double x = 0.0;
    double y = 0.0;
};

struct CRealRect {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};

// Divides an area into nx columns and ny rows of nearly square cells; ny
// follows from nx and the aspect ratio.
class CSquareGrid {
public:
    // Sizes of 0 or less become 10; the column count is kept within 4..2000.
    CSquareGrid(SIZE sz, int nColumns);

    unsigned Nx() const { return m_nx; }
    unsigned Ny() const { return m_ny; }
    unsigned CellCount() const { return m_uCellCount; }
    double MeanTileSide() const { return m_MeanTileSide; }
    int IntTileWidth() const { return m_iTileWidth; }
    int IntTileHeight() const { return m_iTileHeight; }

    // Indices out of range are logged and replaced by the middle cell's.
    CRealPoint GetRealCellCentre(int i, int j) const;
    POINT GetCellCentre(int i, int j) const;
    // Centre minus and plus half the integer tile size, times k when k > 1.
    RECT GetCellRect(int i, int j, int k = 1) const;
    CRealRect GetRealCellRect(int i, int j, int k = 1) const;
    // The integer centre moved by a random amount within +-dx/2 and +-dy/2.
    POINT GetJitteredCentre(int i, int j, int dx, int dy) const;
    CRealPoint GetTileSize() const;

private:
    SIZE m_Size;
    double m_MeanTileSide = 0.0;
    unsigned m_uCellCount = 0;
    unsigned m_nx = 0;
    unsigned m_ny = 0;
    int m_iTileWidth = 1;
    int m_iTileHeight = 1;
    double m_TileWidth = 0.0;
    double m_TileHeight = 0.0;
};

// What an effect asks the contour tracer to do.
struct CContourRequest {
    const std::uint8_t* pMap = nullptr; // iMapWidth bytes a row, top row first
    int iMapWidth = 0;
    int iMapHeight = 0;
    double dFirstLevel = 0.0; // lowered by the interval below the map's minimum
    double dInterval = 0.0;
    int iAALevel = 1;
    gdi::CDC* pDC = nullptr; // the destination; the label font is selected into it
    int iDestWidth = 0;
    int iDestHeight = 0;
    int iProgressLow = 0;
    int iProgressHigh = 100;
    CRenderContext* pProgress = nullptr; // percent and abort request
    int iMode = 0;                       // the type number of the effect that draws
    const void* pModeData = nullptr;     // the drawing routine's own values
};

// A drawing routine receives the request, the level of the line and its
// points as fractions 0..1 of the map (x across, y down).
using ContourModeFn = std::function<void(const CContourRequest& req, double dLevel,
                                         const CRealPoint* pPts, int nPts)>;

// Effects register their drawing routine under their type number; registering
// again replaces it. Safe from any thread.
void RegisterContourMode(int iMode, ContourModeFn fn);
// Hands one finished line to the routine of the request's mode.
void DrawContour(const CContourRequest& req, double dLevel, const CRealPoint* pPts, int nPts);

// Traces the iso-lines of the map at the levels first level, + interval, ...
// below the map's maximum and draws each line through the request's mode.
// Reports progress and stops at an abort request.
void Contour(const CContourRequest& req);
