/**********************************************************************************************
*
*   shapes.cpp - rectangles, rounded rectangles, gradients, lines, circles and triangles
*
*   Everything is drawn with the plain white texture, so shapes batch with each other and only
*   break a run of textured quads when they interleave with it. Rounded shapes are built from
*   non-overlapping pieces so translucent colours blend evenly.
*
*   Conventions (raylib 5.5): DrawRectangleLinesEx draws inside the rectangle, the rounded
*   outline of DrawRectangleRoundedLinesEx outside it; a rounded corner's radius is
*   roundness x half the shorter side; DrawRectangleGradientEx applies its four colours
*   counter-clockwise from the top left (top-left, bottom-left, bottom-right, top-right),
*   whatever the parameter names say.
*
**********************************************************************************************/
#include "platform_internal.h"

#include <algorithm>
#include <cmath>

namespace brasswick::platform {
namespace {

//----------------------------------------------------------------------------------
// Defines and module functions
//----------------------------------------------------------------------------------
constexpr float kSmoothCircleErrorRate = 0.5f;  // pixels a segment may stray from the arc
constexpr QuadUv kPlainUv{ { 0, 0, 1, 1 }, { 0, 1, 1, 0 } };

void PlainQuad(float x0, float y0, float x1, float y1, Color color)
{
    PushQuad(0, QuadCorners{ { x0, x0, x1, x1 }, { y0, y1, y1, y0 } }, kPlainUv, color);
}

// Segments for a 90-degree corner so the polygon strays less than the error rate
int CornerSegments(float radius, int segments)
{
    if (segments >= 4) return segments;
    float th = std::acos(2.0f * std::pow(1.0f - kSmoothCircleErrorRate / radius, 2.0f) - 1.0f);
    int computed = static_cast<int>(std::ceil(2.0f * PI / th) / 4.0f);
    return (computed > 0) ? computed : 4;
}

// Ring section between two radii from startAngle over 90 degrees (0 inner radius = a fan)
void Arc(Vector2 center, float inner, float outer, float startAngle, int segments, Color color)
{
    float step = 90.0f / segments;
    rlSetTexture(0);
    rlBegin(RL_QUADS);
    rlColor4ub(color.r, color.g, color.b, color.a);
    for (int i = 0; i < segments; i++) {
        float a0 = (startAngle + step * i) * DEG2RAD, a1 = (startAngle + step * (i + 1)) * DEG2RAD;
        float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
        rlVertex2f(center.x + c0 * inner, center.y + s0 * inner);
        rlVertex2f(center.x + c0 * outer, center.y + s0 * outer);
        rlVertex2f(center.x + c1 * outer, center.y + s1 * outer);
        rlVertex2f(center.x + c1 * inner, center.y + s1 * inner);
    }
    rlEnd();
}

float CornerRadius(Rectangle rec, float roundness)
{
    return std::min(rec.width, rec.height) * std::min(roundness, 1.0f) / 2.0f;
}

}  // namespace
}  // namespace brasswick::platform

using namespace brasswick::platform;

//----------------------------------------------------------------------------------
// Lines
//----------------------------------------------------------------------------------

// Draw a one-pixel line
void DrawLineV(Vector2 startPos, Vector2 endPos, Color color)
{
    rlSetTexture(0);
    rlBegin(RL_LINES);
    rlColor4ub(color.r, color.g, color.b, color.a);
    rlVertex2f(startPos.x, startPos.y);
    rlVertex2f(endPos.x, endPos.y);
    rlEnd();
}

// Draw a line `thick` pixels wide, square-ended at both points
void DrawLineEx(Vector2 startPos, Vector2 endPos, float thick, Color color)
{
    float dx = endPos.x - startPos.x, dy = endPos.y - startPos.y;
    float length = std::sqrt(dx * dx + dy * dy);
    if ((length <= 0.0f) || (thick <= 0.0f)) return;
    float scale = thick / (2.0f * length);
    float rx = -scale * dy, ry = scale * dx;
    Vector2 strip[4] = { { startPos.x - rx, startPos.y - ry },
                         { startPos.x + rx, startPos.y + ry },
                         { endPos.x - rx, endPos.y - ry },
                         { endPos.x + rx, endPos.y + ry } };
    DrawTriangleStrip(strip, 4, color);
}

//----------------------------------------------------------------------------------
// Circles
//----------------------------------------------------------------------------------

// Draw a filled circle
void DrawCircle(int centerX, int centerY, float radius, Color color)
{
    DrawCircleV(Vector2{ static_cast<float>(centerX), static_cast<float>(centerY) }, radius, color);
}

// Draw a filled circle (36 segments)
void DrawCircleV(Vector2 center, float radius, Color color)
{
    DrawCircleSector(center, radius, 0.0f, 360.0f, 36, color);
}

// Draw a filled pie slice between two angles (degrees, clockwise on screen)
void DrawCircleSector(Vector2 center, float radius, float startAngle, float endAngle, int segments, Color color)
{
    if (radius <= 0.0f) radius = 0.1f;
    if (endAngle < startAngle) std::swap(startAngle, endAngle);
    int minSegments = static_cast<int>(std::ceil((endAngle - startAngle) / 90.0f));
    if (segments < minSegments) {
        float th = std::acos(2.0f * std::pow(1.0f - kSmoothCircleErrorRate / radius, 2.0f) - 1.0f);
        segments = static_cast<int>((endAngle - startAngle) * std::ceil(2.0f * PI / th) / 360.0f);
        if (segments <= 0) segments = minSegments;
    }
    if (segments <= 0) return;
    rlCheckRenderBatchLimit(3 * segments);

    float step = (endAngle - startAngle) / segments;
    rlSetTexture(0);
    rlBegin(RL_TRIANGLES);
    rlColor4ub(color.r, color.g, color.b, color.a);
    for (int i = 0; i < segments; i++) {
        float a0 = (startAngle + step * i) * DEG2RAD, a1 = (startAngle + step * (i + 1)) * DEG2RAD;
        rlVertex2f(center.x, center.y);
        rlVertex2f(center.x + std::cos(a1) * radius, center.y + std::sin(a1) * radius);
        rlVertex2f(center.x + std::cos(a0) * radius, center.y + std::sin(a0) * radius);
    }
    rlEnd();
}

//----------------------------------------------------------------------------------
// Rectangles
//----------------------------------------------------------------------------------

// Draw a filled rectangle
void DrawRectangle(int posX, int posY, int width, int height, Color color)
{
    DrawRectangleRec(Rectangle{ static_cast<float>(posX), static_cast<float>(posY), static_cast<float>(width),
                                static_cast<float>(height) },
                     color);
}

// Draw a filled rectangle
void DrawRectangleV(Vector2 position, Vector2 size, Color color)
{
    DrawRectangleRec(Rectangle{ position.x, position.y, size.x, size.y }, color);
}

// Draw a filled rectangle
void DrawRectangleRec(Rectangle rec, Color color)
{
    PlainQuad(rec.x, rec.y, rec.x + rec.width, rec.y + rec.height, color);
}

// Draw a filled rectangle rotated by degrees about rec.x/y, where its point `origin` lands
void DrawRectanglePro(Rectangle rec, Vector2 origin, float rotation, Color color)
{
    if (rotation == 0.0f) {
        DrawRectangleRec(Rectangle{ rec.x - origin.x, rec.y - origin.y, rec.width, rec.height }, color);
        return;
    }
    float s = std::sin(rotation * DEG2RAD), c = std::cos(rotation * DEG2RAD);
    float left = -origin.x, top = -origin.y, right = left + rec.width, bottom = top + rec.height;
    QuadCorners q{ { rec.x + left * c - top * s, rec.x + left * c - bottom * s, rec.x + right * c - bottom * s,
                     rec.x + right * c - top * s },
                   { rec.y + left * s + top * c, rec.y + left * s + bottom * c, rec.y + right * s + bottom * c,
                     rec.y + right * s + top * c } };
    PushQuad(0, q, kPlainUv, color);
}

// Draw a rectangle shading from top to bottom
void DrawRectangleGradientV(int posX, int posY, int width, int height, Color top, Color bottom)
{
    DrawRectangleGradientEx(Rectangle{ static_cast<float>(posX), static_cast<float>(posY), static_cast<float>(width),
                                       static_cast<float>(height) },
                            top, bottom, bottom, top);
}

// Draw a rectangle shading from left to right
void DrawRectangleGradientH(int posX, int posY, int width, int height, Color left, Color right)
{
    DrawRectangleGradientEx(Rectangle{ static_cast<float>(posX), static_cast<float>(posY), static_cast<float>(width),
                                       static_cast<float>(height) },
                            left, left, right, right);
}

// Draw a rectangle with a colour per corner, taken counter-clockwise from the top left: the
// third colour lands on the bottom-right corner and the fourth on the top-right one
void DrawRectangleGradientEx(Rectangle rec, Color topLeft, Color bottomLeft, Color topRight, Color bottomRight)
{
    const Color corners[4] = { topLeft, bottomLeft, topRight, bottomRight };
    float x1 = rec.x + rec.width, y1 = rec.y + rec.height;
    PushQuadColors(0, QuadCorners{ { rec.x, rec.x, x1, x1 }, { rec.y, y1, y1, rec.y } }, kPlainUv, corners);
}

// Draw a one-pixel outline inside the rectangle
void DrawRectangleLines(int posX, int posY, int width, int height, Color color)
{
    DrawRectangleLinesEx(Rectangle{ static_cast<float>(posX), static_cast<float>(posY), static_cast<float>(width),
                                    static_cast<float>(height) },
                         1.0f, color);
}

// Draw an outline `lineThick` wide inside the rectangle (at most half its shorter side)
void DrawRectangleLinesEx(Rectangle rec, float lineThick, Color color)
{
    if ((lineThick > rec.width) || (lineThick > rec.height)) lineThick = std::min(rec.width, rec.height) / 2.0f;
    float x1 = rec.x + rec.width, y1 = rec.y + rec.height;
    PlainQuad(rec.x, rec.y, x1, rec.y + lineThick, color);                          // top
    PlainQuad(rec.x, y1 - lineThick, x1, y1, color);                                // bottom
    PlainQuad(rec.x, rec.y + lineThick, rec.x + lineThick, y1 - lineThick, color);  // left
    PlainQuad(x1 - lineThick, rec.y + lineThick, x1, y1 - lineThick, color);        // right
}

// Draw a filled rectangle with rounded corners
void DrawRectangleRounded(Rectangle rec, float roundness, int segments, Color color)
{
    if (roundness <= 0.0f) {
        DrawRectangleRec(rec, color);
        return;
    }
    float r = CornerRadius(rec, roundness);
    if (r <= 0.0f) return;
    segments = CornerSegments(r, segments);
    rlCheckRenderBatchLimit(4 * (4 * segments + 3));

    float x0 = rec.x, y0 = rec.y, x1 = rec.x + rec.width, y1 = rec.y + rec.height;
    PlainQuad(x0 + r, y0, x1 - r, y1, color);      // centre column, full height
    PlainQuad(x0, y0 + r, x0 + r, y1 - r, color);  // left side
    PlainQuad(x1 - r, y0 + r, x1, y1 - r, color);  // right side
    Arc(Vector2{ x0 + r, y0 + r }, 0.0f, r, 180.0f, segments, color);
    Arc(Vector2{ x1 - r, y0 + r }, 0.0f, r, 270.0f, segments, color);
    Arc(Vector2{ x1 - r, y1 - r }, 0.0f, r, 0.0f, segments, color);
    Arc(Vector2{ x0 + r, y1 - r }, 0.0f, r, 90.0f, segments, color);
}

// Draw a one-pixel rounded outline just outside the rectangle
void DrawRectangleRoundedLines(Rectangle rec, float roundness, int segments, Color color)
{
    DrawRectangleRoundedLinesEx(rec, roundness, segments, 1.0f, color);
}

// Draw a rounded outline `lineThick` wide just outside the rectangle
void DrawRectangleRoundedLinesEx(Rectangle rec, float roundness, int segments, float lineThick, Color color)
{
    lineThick = std::max(lineThick, 0.0f);
    if (roundness <= 0.0f) {
        DrawRectangleLinesEx(
            Rectangle{ rec.x - lineThick, rec.y - lineThick, rec.width + 2 * lineThick, rec.height + 2 * lineThick },
            lineThick, color);
        return;
    }
    float r = CornerRadius(rec, roundness);
    if (r <= 0.0f) return;
    segments = CornerSegments(r, segments);
    rlCheckRenderBatchLimit(4 * (4 * segments + 4));

    float t = lineThick, x0 = rec.x, y0 = rec.y, x1 = rec.x + rec.width, y1 = rec.y + rec.height;
    PlainQuad(x0 + r, y0 - t, x1 - r, y0, color);  // top edge
    PlainQuad(x0 + r, y1, x1 - r, y1 + t, color);  // bottom edge
    PlainQuad(x0 - t, y0 + r, x0, y1 - r, color);  // left edge
    PlainQuad(x1, y0 + r, x1 + t, y1 - r, color);  // right edge
    Arc(Vector2{ x0 + r, y0 + r }, r, r + t, 180.0f, segments, color);
    Arc(Vector2{ x1 - r, y0 + r }, r, r + t, 270.0f, segments, color);
    Arc(Vector2{ x1 - r, y1 - r }, r, r + t, 0.0f, segments, color);
    Arc(Vector2{ x0 + r, y1 - r }, r, r + t, 90.0f, segments, color);
}

//----------------------------------------------------------------------------------
// Triangles
//----------------------------------------------------------------------------------

// Draw a filled triangle
void DrawTriangle(Vector2 v1, Vector2 v2, Vector2 v3, Color color)
{
    rlSetTexture(0);
    rlBegin(RL_TRIANGLES);
    rlColor4ub(color.r, color.g, color.b, color.a);
    rlVertex2f(v1.x, v1.y);
    rlVertex2f(v2.x, v2.y);
    rlVertex2f(v3.x, v3.y);
    rlEnd();
}

// Draw a strip: every point after the second adds a triangle with the two before it
void DrawTriangleStrip(const Vector2 *points, int pointCount, Color color)
{
    if ((points == nullptr) || (pointCount < 3)) return;
    rlCheckRenderBatchLimit(3 * (pointCount - 2));
    rlSetTexture(0);
    rlBegin(RL_TRIANGLES);
    rlColor4ub(color.r, color.g, color.b, color.a);
    for (int i = 2; i < pointCount; i++) {
        rlVertex2f(points[i].x, points[i].y);
        rlVertex2f(points[i - 1].x, points[i - 1].y);
        rlVertex2f(points[i - 2].x, points[i - 2].y);
    }
    rlEnd();
}

// Point inside the rectangle (right and bottom edges excluded)
bool CheckCollisionPointRec(Vector2 point, Rectangle rec)
{
    return (point.x >= rec.x) && (point.x < rec.x + rec.width) && (point.y >= rec.y) && (point.y < rec.y + rec.height);
}
