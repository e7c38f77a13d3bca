#pragma once
// Small value types of the play plane. World units by default, y up, angles in degrees where a
// name says so. z is carried (the play plane is z = 90) and ignored by every rule.
#include <cmath>

namespace vb {

// The z of the play plane: where cameras look, where sprites and pointer positions stand.
inline constexpr float play_plane_z = 90.f;

struct vec2 {
    float x = 0, y = 0;
    constexpr vec2() = default;
    constexpr vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr vec2 operator+(vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr vec2 operator-(vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    vec2 normalized() const {
        float l = length();
        return l > 1e-9f ? vec2{x / l, y / l} : vec2{};
    }
};

struct vec3 {
    float x = 0, y = 0, z = 0;
    constexpr vec3() = default;
    constexpr vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr vec3(vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    constexpr vec3 operator+(vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr vec3 operator-(vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const vec3&) const = default;
    constexpr vec2 xy() const { return {x, y}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

struct color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr bool operator==(const color&) const = default;
};

constexpr float deg_to_rad = 0.017453292519943295f;
constexpr float rad_to_deg = 57.29577951308232f;

inline float dot(vec2 a, vec2 b) { return a.x * b.x + a.y * b.y; }

// Unsigned angle between two directions, 0..180 degrees.
inline float angle_deg(vec2 a, vec2 b) {
    float la = a.length(), lb = b.length();
    if (la < 1e-9f || lb < 1e-9f) return 0.f;
    float c = dot(a, b) / (la * lb);
    c = c < -1.f ? -1.f : (c > 1.f ? 1.f : c);
    return std::acos(c) * rad_to_deg;
}

inline vec2 rotate_deg(vec2 v, float deg) {
    float c = std::cos(deg * deg_to_rad), s = std::sin(deg * deg_to_rad);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Moves `from` toward `to` by at most `max_step`, never past it.
inline vec3 move_towards(vec3 from, vec3 to, float max_step) {
    vec3 d = to - from;
    float l = d.length();
    if (l <= max_step || l < 1e-9f) return to;
    return from + d * (max_step / l);
}

}  // namespace vb
