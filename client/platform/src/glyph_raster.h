// glyph_raster.h - anti-aliased rasteriser for glyph outlines, exact area coverage.
#pragma once

#include <stb_truetype.h>

namespace brasswick::platform {

// Rasterise an outline (stb_truetype's vertex list, font units, y up) scaled by `scale` into
// a width x height 8-bit coverage image whose top-left pixel is at (left, top) in scaled,
// y-down coordinates. Non-zero winding; curves are flattened to within a third of a pixel.
void RasteriseOutline(const stbtt_vertex *vertices, int vertexCount, float scale, int left, int top, int width,
                      int height, unsigned char *out);

}  // namespace brasswick::platform
