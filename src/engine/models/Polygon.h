// Cutting a polygon into triangles in its own plane: a fan from its first corner where that fills
// it exactly (every convex polygon, checked in a few products a corner), else ears clipped one by
// one from the polygon as seen along its normal.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kordava {

namespace polygon {

using Vector = std::array<double, 3>;

struct Point {  // in the polygon's plane
  double x, y;
};

inline Vector Between(const float* from, const float* to) {
  return {double{to[0]} - from[0], double{to[1]} - from[1], double{to[2]} - from[2]};
}
inline Vector Cross(const Vector& a, const Vector& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double Dot(const Vector& a, const Vector& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Newell's normal: twice the polygon's area along the direction it faces (its corners turning
// anticlockwise seen from there); nearly zero for a polygon without area, or one whose loops
// turn both ways as much, such as an even bowtie.
template <typename CornerAt>
Vector NewellNormal(std::size_t count, CornerAt corner) {
  Vector normal = {0, 0, 0};
  const float* p = corner(count - 1);
  for (std::size_t k = 0; k < count; ++k) {
    const float* q = corner(k);
    normal[0] += (double{p[1]} - q[1]) * (double{p[2]} + q[2]);
    normal[1] += (double{p[2]} - q[2]) * (double{p[0]} + q[0]);
    normal[2] += (double{p[0]} - q[0]) * (double{p[1]} + q[1]);
    p = q;
  }
  return normal;
}

// Whether the fan from the first corner fills the polygon exactly: seen from that corner along
// `normal`, the others follow one another anticlockwise (none turning back, none at the first
// corner itself) and within less than a whole turn.
template <typename CornerAt>
bool FanFills(std::size_t count, CornerAt corner, const Vector& normal) {
  const float* origin = corner(0);
  const Vector first = Between(origin, corner(1));
  Vector previous = first;
  bool pastHalfTurn = false;
  for (std::size_t k = 2; k < count; ++k) {
    const Vector next = Between(origin, corner(k));
    const double turn = Dot(Cross(previous, next), normal);
    if (turn < 0 || (turn == 0 && Dot(previous, next) <= 0)) return false;
    const double sweep = Dot(Cross(first, next), normal);
    if (sweep < 0)
      pastHalfTurn = true;
    else if (pastHalfTurn)
      return false;
    previous = next;
  }
  return true;
}

}  // namespace polygon

// Cuts polygons one after another, keeping its working lists between them. One a thread.
class PolygonCutter {
 public:
  // Cuts the polygon of `count` >= 3 corners (`corner(k)` points at the k-th one's x, y, z, all
  // finite) when the fan from its first corner would not fill it exactly: writes its count - 2
  // triangles as corner numbers, three a triangle, each turning as the polygon does, to
  // `triangles` and returns true. Returns false and writes nothing when the fan fills it, or when
  // the polygon cannot be cut: it has no area, crosses itself, keeps coming back to the same
  // spots, has more than kMostCorners corners or would take more than kStepsPerCorner steps a
  // corner. Its caller then keeps the fan.
  template <typename CornerAt>
  bool Cut(std::size_t count, CornerAt corner, std::uint32_t* triangles);

  // Enough for a polygon of up to about a thousand corners with notches all round (a star of
  // a thousand takes some 240 a corner, a ring given as one polygon of 66 corners 14); a hostile
  // file's polygons thus cost at most linear time, and each no more than a few milliseconds.
  static constexpr std::size_t kStepsPerCorner = 256;
  static constexpr std::size_t kMostCorners = 1 << 14;

 private:
  using Point = polygon::Point;
  bool CutProjected(std::uint32_t* triangles);
  bool CrossesItself(std::size_t& steps);
  bool FindBlockers();
  bool IsEar(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::size_t& steps) const;
  bool EntersAt(std::uint32_t p, const Point& at, const Point& next, const Point& previous) const;

  std::vector<Point> points_;       // the corners in the polygon's plane, turning anticlockwise
  std::vector<std::uint32_t> byX_;  // the corners from left to right
  std::vector<std::uint32_t> blockers_;         // those that may be in an ear, from left to right
  std::vector<std::uint32_t> edges_;            // each from its corner, by their left ends
  std::vector<std::uint32_t> previous_, next_;  // the corners not yet clipped, as a ring
  std::vector<std::uint8_t> clipped_;
  std::vector<std::uint32_t> cut_;  // the triangles so far
};

template <typename CornerAt>
bool PolygonCutter::Cut(std::size_t count, CornerAt corner, std::uint32_t* triangles) {
  if (count < 4 || count > kMostCorners) return false;
  const polygon::Vector normal = polygon::NewellNormal(count, corner);
  if (!(polygon::Dot(normal, normal) > 0) || polygon::FanFills(count, corner, normal)) return false;
  // Seen along the normal's largest axis, the two others taken in the order that keeps the
  // polygon turning anticlockwise.
  int axis = 0;
  for (int k = 1; k < 3; ++k)
    if (std::abs(normal[k]) > std::abs(normal[axis])) axis = k;
  int u = (axis + 1) % 3, v = (axis + 2) % 3;
  if (normal[axis] < 0) std::swap(u, v);
  points_.resize(count);
  for (std::size_t k = 0; k < count; ++k) {
    const float* p = corner(k);
    points_[k] = {p[u], p[v]};
  }
  return CutProjected(triangles);
}

}  // namespace kordava
