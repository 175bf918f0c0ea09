// Cutting polygons into triangles: each point of a polygon is covered by exactly one of its
// triangles and nothing outside it by any; a polygon that cannot be cut keeps its fan.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/models/Polygon.h"

namespace kordava {
namespace {

struct Point {
  double x, y;
};
using Points = std::vector<Point>;

double Area(const Point& a, const Point& b, const Point& c) {  // signed, anticlockwise positive
  return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
}

double Area(const Points& polygon) {
  double area = 0;
  for (std::size_t k = 0; k < polygon.size(); ++k)
    area += Area({0, 0}, polygon[k], polygon[(k + 1) % polygon.size()]);
  return area;
}

// How many times the polygon winds round q (a ring's bridge, gone there and back, cancels out).
int Winding(const Points& polygon, const Point& q) {
  int winding = 0;
  for (std::size_t k = 0; k < polygon.size(); ++k) {
    const Point &a = polygon[k], &b = polygon[(k + 1) % polygon.size()];
    if (a.y <= q.y && b.y > q.y && Area(a, b, q) > 0) ++winding;
    if (a.y > q.y && b.y <= q.y && Area(a, b, q) < 0) --winding;
  }
  return winding;
}

bool Covers(const Point& a, const Point& b, const Point& c, const Point& q) {
  const double ab = Area(a, b, q), bc = Area(b, c, q), ca = Area(c, a, q);
  return (ab > 0 && bc > 0 && ca > 0) || (ab < 0 && bc < 0 && ca < 0);
}

// The triangles (corner numbers) fill the polygon exactly: n - 2 of them, each turning as the
// polygon does, their areas adding up to its area, and every point of a fine grid over it (off
// every edge) in as many of them as the polygon winds round it: once inside, never outside.
void ExpectFills(const Points& polygon, const std::vector<std::uint32_t>& triangles) {
  ASSERT_EQ(triangles.size(), (polygon.size() - 2) * 3);
  const double area = Area(polygon);
  double sum = 0;
  for (std::size_t t = 0; t < triangles.size(); t += 3) {
    for (int k = 0; k < 3; ++k) ASSERT_LT(triangles[t + k], polygon.size());
    const double a =
        Area(polygon[triangles[t]], polygon[triangles[t + 1]], polygon[triangles[t + 2]]);
    EXPECT_GE(a * area, 0) << "triangle " << t / 3 << " turns the other way";
    sum += std::abs(a);
  }
  EXPECT_NEAR(sum, std::abs(area), 1e-9 * std::abs(area));
  Point low = polygon[0], high = polygon[0];
  for (const Point& p : polygon) {
    low = {std::min(low.x, p.x), std::min(low.y, p.y)};
    high = {std::max(high.x, p.x), std::max(high.y, p.y)};
  }
  int wrong = 0;
  constexpr int kGrid = 97;
  for (int i = 0; i < kGrid; ++i)
    for (int j = 0; j < kGrid; ++j) {
      const Point q = {low.x + (high.x - low.x) * (i + 0.5137) / kGrid,
                       low.y + (high.y - low.y) * (j + 0.4819) / kGrid};
      int covered = 0;
      for (std::size_t t = 0; t < triangles.size(); t += 3)
        covered +=
            Covers(polygon[triangles[t]], polygon[triangles[t + 1]], polygon[triangles[t + 2]], q);
      wrong += covered != std::abs(Winding(polygon, q));
    }
  EXPECT_EQ(wrong, 0) << "grid points covered wrongly";
}

std::vector<std::uint32_t> Fan(std::size_t count) {
  std::vector<std::uint32_t> fan;
  for (std::uint32_t k = 1; k + 1 < count; ++k) fan.insert(fan.end(), {0, k, k + 1});
  return fan;
}

// The polygon placed in space: in the x-y plane, or turned out of every coordinate plane and
// moved away from the origin.
std::vector<float> InSpace(const Points& polygon, bool tilted) {
  std::vector<float> xyz;
  for (const Point& p : polygon) {
    if (!tilted) {
      xyz.insert(xyz.end(), {static_cast<float>(p.x), static_cast<float>(p.y), 0});
      continue;
    }
    // Axes u = (2, 1, 2) / 3 and v = (-1, 2, 0) / sqrt 5, at right angles.
    const double s5 = std::sqrt(5.0);
    xyz.insert(xyz.end(), {static_cast<float>(100 + p.x * 2 / 3 - p.y / s5),
                           static_cast<float>(-50 + p.x / 3 + p.y * 2 / s5),
                           static_cast<float>(7 + p.x * 2 / 3)});
  }
  return xyz;
}

Points Reversed(Points polygon) {
  std::reverse(polygon.begin(), polygon.end());
  return polygon;
}

// A ring, as a modeller gives it as one polygon: round the outside anticlockwise, along a bridge
// to the inside, round the inside clockwise, and back along the bridge (both bridge corners
// given twice).
Points Ring(int segments) {
  Points outer, inner, ring;
  for (int k = 0; k <= segments; ++k) {
    const double angle = 2 * M_PI * k / segments;
    outer.push_back({3 * std::cos(angle), 3 * std::sin(angle)});
    inner.push_back({2 * std::cos(-angle), 2 * std::sin(-angle)});
  }
  ring = outer;
  ring.insert(ring.end(), inner.begin(), inner.end());
  return ring;
}

Points Star(int points) {
  Points star;
  for (int k = 0; k < points * 2; ++k) {
    const double angle = M_PI * k / points, radius = k % 2 ? 1 : 3;
    star.push_back({radius * std::cos(angle), radius * std::sin(angle)});
  }
  return star;
}

const Points kU = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};

enum class Outcome {
  Fan,   // the fan from the first corner fills it: kept
  Cut,   // cut by its ears
  Kept,  // cannot be cut: the fan is kept
};

TEST(PolygonCutter, TrianglesFillThePolygonExactly) {
  struct Case {
    std::string name;
    Points polygon;
    Outcome outcome;
  };
  const std::vector<Case> cases = {
      {"a convex quad", {{0, 0}, {2, 0}, {3, 2}, {-1, 1}}, Outcome::Fan},
      {"a dart whose first corner is the notch", {{0, 1}, {-1, -1}, {3, 1}, {-1, 3}}, Outcome::Fan},
      {"a dart seen from its tip", {{3, 1}, {-1, 3}, {0, 1}, {-1, -1}}, Outcome::Fan},
      {"a dart with the notch next", {{-1, -1}, {3, 1}, {-1, 3}, {0, 1}}, Outcome::Cut},
      {"a convex polygon with a corner on an edge",
       {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}},
       Outcome::Fan},
      {"a convex polygon with a corner repeated",
       {{0, 0}, {2, 0}, {2, 2}, {2, 2}, {0, 2}},
       Outcome::Fan},
      {"a U", kU, Outcome::Cut},
      {"a U turning clockwise", Reversed(kU), Outcome::Cut},
      {"an L seen from its outer corner",
       {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
       Outcome::Fan},
      {"an L seen from another", {{2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}, {2, 0}}, Outcome::Cut},
      {"a U with corners along its edges",
       {{0, 0},
        {1.5, 0},
        {3, 0},
        {3, 3},
        {2, 3},
        {2, 2},
        {2, 1},
        {1.5, 1},
        {1, 1},
        {1, 3},
        {0, 3},
        {0, 1.5}},
       Outcome::Cut},
      {"a U with a corner repeated",
       {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},
       Outcome::Cut},
      {"a U whose first corner is repeated last",
       {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}, {0, 0}},
       Outcome::Cut},
      {"a ring as one polygon", Ring(32), Outcome::Cut},
      {"a ring of few segments", Ring(4), Outcome::Cut},
      {"a star", Star(5), Outcome::Cut},
      {"a star of a hundred corners", Star(50), Outcome::Cut},
      {"a star of five hundred corners", Star(250), Outcome::Cut},
      {"a ring of five hundred segments", Ring(500), Outcome::Cut},
      {"a self-crossing bowtie", {{0, 0}, {2, 2}, {2, 0}, {0, 3}}, Outcome::Kept},
      {"an even bowtie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, Outcome::Kept},
      {"a pentagram", {{3, 0}, {-2.4, 1.8}, {0.9, -2.9}, {0.9, 2.9}, {-2.4, -1.8}}, Outcome::Kept},
      {"a line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, Outcome::Kept},
      {"a line there and back", {{0, 0}, {1, 0}, {2, 0}, {1, 0}}, Outcome::Kept},
      {"all corners on one spot", {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, Outcome::Kept},
  };
  PolygonCutter cutter;
  for (const Case& c : cases)
    for (const bool tilted : {false, true}) {
      SCOPED_TRACE(c.name + (tilted ? ", out of the coordinate planes" : ""));
      const std::vector<float> xyz = InSpace(c.polygon, tilted);
      const std::size_t count = c.polygon.size();
      std::vector<std::uint32_t> triangles((count - 2) * 3, 0);
      const bool cut = cutter.Cut(
          count, [&](std::size_t k) { return &xyz[k * 3]; }, triangles.data());
      EXPECT_EQ(cut, c.outcome == Outcome::Cut);
      if (!cut) {
        EXPECT_EQ(triangles, std::vector<std::uint32_t>(triangles.size(), 0)) << "written";
        triangles = Fan(count);
      }
      if (c.outcome != Outcome::Kept) ExpectFills(c.polygon, triangles);
    }
}

TEST(PolygonCutter, HostilePolygonsAreGivenUpAtOnce) {
  // A square gone round and round, and a comb of a quarter of a million teeth (too many corners
  // to be worth cutting: a mesh of its own would be made of triangles).
  const std::vector<float> square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
  Points comb = {{0, -1}};
  for (int k = 0; k < 250000; ++k)
    comb.insert(comb.end(), {{k + 0.0, 1}, {k + 0.5, 1}, {k + 0.5, 0}, {k + 1.0, 0}});
  comb.push_back({250000, -1});
  const std::vector<float> combXyz = InSpace(comb, false);
  PolygonCutter cutter;
  for (const std::size_t count : {std::size_t{1000}, PolygonCutter::kMostCorners}) {
    std::vector<std::uint32_t> triangles(count * 3 - 6);
    EXPECT_FALSE(cutter.Cut(
        count, [&](std::size_t k) { return &square[k % 4 * 3]; }, triangles.data()));
  }
  std::vector<std::uint32_t> triangles(comb.size() * 3 - 6);
  EXPECT_FALSE(cutter.Cut(
      comb.size(), [&](std::size_t k) { return &combXyz[k * 3]; }, triangles.data()));
}

}  // namespace
}  // namespace kordava
