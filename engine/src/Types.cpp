/*
 * Defines the shared geometry and colour constants, turns float colours into bytes and does the
 * arithmetic of 2D affine transforms. A transform takes x to a*x + c*y + tx and y to b*x + d*y +
 * ty, and concat, inverse and transformedBounds all build on that layout.
 */
#include "engine/Types.h"

#include <algorithm>

namespace engine {

const Vec2 Vec2::ZERO{0, 0};
const Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0, 0};
const Size Size::ZERO{0, 0};
const Rect Rect::ZERO{0, 0, 0, 0};
const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GREEN{0, 255, 0};
const Color3B Color3B::BLUE{0, 0, 255};
const Color3B Color3B::YELLOW{255, 255, 0};
const Color3B Color3B::ORANGE{255, 127, 0};
const Color3B Color3B::GRAY{166, 166, 166};
const Color4B Color4B::WHITE{255, 255, 255, 255};
const Color4B Color4B::BLACK{0, 0, 0, 255};
const Color4B Color4B::TRANSPARENT_BLACK{0, 0, 0, 0};
const AffineTransform AffineTransform::IDENTITY{};

static uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

Color4B Color4F::toColor4B() const {
    return Color4B(toByte(r), toByte(g), toByte(b), toByte(a));
}

// The result applies in first and this transform second. With a scale of 2 and tx 10 here and a
// shift of 5 in in, tx is 2 * 5 + 10 = 20.
AffineTransform AffineTransform::concat(const AffineTransform& in) const {
    AffineTransform t;
    t.a = a * in.a + c * in.b;
    t.b = b * in.a + d * in.b;
    t.c = a * in.c + c * in.d;
    t.d = b * in.c + d * in.d;
    t.tx = a * in.tx + c * in.ty + tx;
    t.ty = b * in.tx + d * in.ty + ty;
    return t;
}

AffineTransform AffineTransform::inverse() const {
    float det = a * d - b * c;
    // A transform that flattens the plane, such as a scale of 0, has no inverse; identity avoids
    // the division by zero.
    if (det == 0) return IDENTITY;
    float inv = 1.0f / det;
    AffineTransform t;
    t.a = d * inv;
    t.b = -b * inv;
    t.c = -c * inv;
    t.d = a * inv;
    t.tx = (c * ty - d * tx) * inv;
    t.ty = (b * tx - a * ty) * inv;
    return t;
}

// All four corners are needed, as rotation can make any of them the extreme: a 10 x 4 box turned
// by 90 degrees gives x -4, y 0, width 4, height 10.
Rect transformedBounds(const AffineTransform& t, const Size& s) {
    Vec2 p[4] = {t.apply({0, 0}), t.apply({s.width, 0}), t.apply({0, s.height}),
                 t.apply({s.width, s.height})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

} // namespace engine
