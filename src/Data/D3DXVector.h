#pragma once
// The vector records that vector parameters store: two, three or four floats. The engine's
// vector classes (quarn::Vector2, quarn::Vector, quarn::Vector4) name these value types.

struct D3DXVECTOR2 {
    float x = 0, y = 0;
    bool operator==(const D3DXVECTOR2& o) const { return x == o.x && y == o.y; }
};

struct D3DXVECTOR3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const D3DXVECTOR3& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct D3DXVECTOR4 {
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const D3DXVECTOR4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

namespace quarn {
class Vector2;
class Vector;
class Vector4;
} // namespace quarn
