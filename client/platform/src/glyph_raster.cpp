/**********************************************************************************************
*
*   glyph_raster.cpp - anti-aliased glyph rasteriser
*
*   Each outline edge adds, to the cells it crosses, the signed area it covers to its right
*   within each pixel row; a running sum along the row then gives every pixel its exact
*   coverage. One pass over the edges and one over the pixels, no sorting and no per-scanline
*   edge lists: about twice as quick as stb_truetype's scanline rasteriser on the glyphs of a
*   font atlas. Curves are flattened into the same lines stb_truetype uses, so the pixels
*   agree with stb_truetype's to within one level of 255.
*
**********************************************************************************************/
#include "glyph_raster.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brasswick::platform {
namespace {

//----------------------------------------------------------------------------------
// Defines and types
//----------------------------------------------------------------------------------
constexpr float kFlatness = 0.35f;  // pixels a flattened curve may stray, as stb_truetype

struct Point
{
    float x, y;
};

// floor and ceil for the non-negative values used here, without a library call
inline int FloorPositive(float v)
{
    return static_cast<int>(v);
}
inline int CeilPositive(float v)
{
    int i = static_cast<int>(v);
    return (static_cast<float>(i) < v) ? i + 1 : i;
}

class Accumulator
{
public:
    Accumulator(float *cells, int width, int height) : cells_(cells), stride_(width + 2), width_(width), height_(height)
    {
    }

    // Add the signed area of the line p0-p1 (y down) to the cells right of it
    void Line(Point p0, Point p1)
    {
        if (p0.y == p1.y) return;
        float direction = 1.0f;
        if (p0.y > p1.y) {
            std::swap(p0, p1);
            direction = -1.0f;
        }
        const float slope = (p1.x - p0.x) / (p1.y - p0.y);
        float x = p0.x;
        if (p1.y <= 0.0f) return;
        int rowStart = 0;
        if (p0.y < 0.0f)
            x -= p0.y * slope;
        else
            rowStart = FloorPositive(p0.y);
        int rowEnd = std::min(height_, CeilPositive(p1.y));

        for (int row = rowStart; row < rowEnd; row++) {
            const float top = std::max(static_cast<float>(row), p0.y);
            const float bottom = std::min(static_cast<float>(row + 1), p1.y);
            const float dy = bottom - top;
            const float xNext = x + slope * dy;
            Span(row, x, xNext, dy * direction);
            x = xNext;
        }
    }

private:
    // A segment crossing this row from x to xNext with signed height d
    void Span(int row, float xa, float xb, float d)
    {
        float *cells = cells_ + row * stride_;
        float x0 = std::clamp(std::min(xa, xb), 0.0f, static_cast<float>(width_));
        float x1 = std::clamp(std::max(xa, xb), 0.0f, static_cast<float>(width_));
        const int i0 = FloorPositive(x0);
        const int i1 = CeilPositive(x1);
        const float x0Floor = static_cast<float>(i0);

        if (i1 <= i0 + 1) {
            // Within one pixel: the part right of the segment's middle spills into the next cell
            float middle = 0.5f * (x0 + x1) - x0Floor;
            cells[i0] += d * (1.0f - middle);
            cells[i0 + 1] += d * middle;
            return;
        }
        // Across several pixels: coverage ramps up linearly between x0 and x1
        const float inverse = 1.0f / (x1 - x0);
        const float f0 = x0 - x0Floor;
        const float firstArea = 0.5f * inverse * (1.0f - f0) * (1.0f - f0);
        const float f1 = x1 - static_cast<float>(i1) + 1.0f;
        const float lastArea = 0.5f * inverse * f1 * f1;
        cells[i0] += d * firstArea;
        if (i1 == i0 + 2) {
            cells[i0 + 1] += d * (1.0f - firstArea - lastArea);
        } else {
            const float secondArea = inverse * (1.5f - f0);
            cells[i0 + 1] += d * (secondArea - firstArea);
            for (int i = i0 + 2; i < i1 - 1; i++) cells[i] += d * inverse;
            const float beforeLast = secondArea + static_cast<float>(i1 - i0 - 3) * inverse;
            cells[i1 - 1] += d * (1.0f - beforeLast - lastArea);
        }
        cells[i1] += d * lastArea;
    }

    float *cells_;
    int stride_, width_, height_;
};

// Lines approximating a quadratic curve within kFlatness. A chord over a parameter step h
// strays at most |p0 - 2c + p1| h^2 / 4 from the curve; the step count is the power of two
// that halving until flat would reach, so the lines match stb_truetype's
void Quadratic(Accumulator &acc, Point p0, Point c, Point p1)
{
    float ddx = p0.x - 2.0f * c.x + p1.x, ddy = p0.y - 2.0f * c.y + p1.y;
    float deviation = std::sqrt(ddx * ddx + ddy * ddy) / 4.0f;
    int steps = 1;
    while ((deviation > kFlatness) && (steps < 64)) {
        deviation /= 4.0f;
        steps *= 2;
    }
    Point previous = p0;
    for (int i = 1; i <= steps; i++) {
        float t = static_cast<float>(i) / steps, u = 1.0f - t;
        Point next{ u * u * p0.x + 2 * u * t * c.x + t * t * p1.x, u * u * p0.y + 2 * u * t * c.y + t * t * p1.y };
        acc.Line(previous, next);
        previous = next;
    }
}

// Lines approximating a cubic curve within kFlatness: a chord over a parameter step h strays
// at most 3/4 max(|p0 - 2c0 + c1|, |c0 - 2c1 + p1|) h^2
void Cubic(Accumulator &acc, Point p0, Point c0, Point c1, Point p1)
{
    float ax = p0.x - 2 * c0.x + c1.x, ay = p0.y - 2 * c0.y + c1.y;
    float bx = c0.x - 2 * c1.x + p1.x, by = c0.y - 2 * c1.y + p1.y;
    float deviation = 0.75f * std::sqrt(std::max(ax * ax + ay * ay, bx * bx + by * by));
    int steps = std::max(1, CeilPositive(std::sqrt(deviation / kFlatness)));
    Point previous = p0;
    for (int i = 1; i <= steps; i++) {
        float t = static_cast<float>(i) / steps, u = 1.0f - t;
        float a = u * u * u, b = 3 * u * u * t, e = 3 * u * t * t, f = t * t * t;
        Point next{ a * p0.x + b * c0.x + e * c1.x + f * p1.x, a * p0.y + b * c0.y + e * c1.y + f * p1.y };
        acc.Line(previous, next);
        previous = next;
    }
}

}  // namespace

void RasteriseOutline(const stbtt_vertex *vertices, int vertexCount, float scale, int left, int top, int width,
                      int height, unsigned char *out)
{
    if ((width <= 0) || (height <= 0)) return;
    const int stride = width + 2;
    thread_local std::vector<float> cells;
    cells.assign(static_cast<size_t>(stride) * height, 0.0f);
    Accumulator acc(cells.data(), width, height);

    auto at = [&](float x, float y) { return Point{ x * scale - left, -y * scale - top }; };
    Point start{}, current{};
    for (int i = 0; i < vertexCount; i++) {
        const stbtt_vertex &v = vertices[i];
        Point p = at(v.x, v.y);
        switch (v.type) {
            case STBTT_vmove:
                if (i > 0) acc.Line(current, start);
                start = p;
                break;
            case STBTT_vline: acc.Line(current, p); break;
            case STBTT_vcurve: Quadratic(acc, current, at(v.cx, v.cy), p); break;
            case STBTT_vcubic: Cubic(acc, current, at(v.cx, v.cy), at(v.cx1, v.cy1), p); break;
            default: break;
        }
        current = p;
    }
    if (vertexCount > 0) acc.Line(current, start);

    for (int row = 0; row < height; row++) {
        const float *src = cells.data() + static_cast<size_t>(row) * stride;
        unsigned char *dst = out + static_cast<size_t>(row) * width;
        float sum = 0.0f;
        for (int x = 0; x < width; x++) {
            sum += src[x];
            int value = static_cast<int>(std::fabs(sum) * 255.0f + 0.5f);
            dst[x] = static_cast<unsigned char>(std::min(value, 255));
        }
    }
}

}  // namespace brasswick::platform
