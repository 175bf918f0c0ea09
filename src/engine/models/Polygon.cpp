// Ear clipping in the polygon's plane. A polygon that touches itself (a ring given as one polygon
// through a bridge there and back, corners on the same spot) is cut as well as a simple one: a
// corner on the spot of an ear's corner blocks the ear only when one of its edges goes into it.
#include "engine/models/Polygon.h"

#include <algorithm>

namespace kordava {
namespace {

using polygon::Point;

// Twice the area of the triangle a b c, positive when it turns anticlockwise.
double Orient(const Point& a, const Point& b, const Point& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool Same(const Point& a, const Point& b) {
  return a.x == b.x && a.y == b.y;
}

bool OppositeSides(double a, double b) {
  return (a > 0 && b < 0) || (a < 0 && b > 0);
}

// Whether the segments a b and c d cross at a point inside both (touching or overlapping along
// a line is not crossing).
bool CrossProperly(const Point& a, const Point& b, const Point& c, const Point& d) {
  return OppositeSides(Orient(a, b, c), Orient(a, b, d)) &&
         OppositeSides(Orient(c, d, a), Orient(c, d, b));
}

// Whether p is in the anticlockwise triangle a b c or on its edges.
bool InsideOrOn(const Point& p, const Point& a, const Point& b, const Point& c) {
  return Orient(a, b, p) >= 0 && Orient(b, c, p) >= 0 && Orient(c, a, p) >= 0;
}

}  // namespace

bool PolygonCutter::CutProjected(std::uint32_t* triangles) {
  const auto count = static_cast<std::uint32_t>(points_.size());
  std::size_t steps = kStepsPerCorner * count;
  byX_.resize(count);
  for (std::uint32_t k = 0; k < count; ++k) byX_[k] = k;
  std::sort(byX_.begin(), byX_.end(), [&](std::uint32_t i, std::uint32_t j) {
    return points_[i].x < points_[j].x ||
           (points_[i].x == points_[j].x && points_[i].y < points_[j].y);
  });
  if (!FindBlockers() || CrossesItself(steps)) return false;
  previous_.resize(count);
  next_.resize(count);
  for (std::uint32_t k = 0; k < count; ++k) {
    previous_[k] = (k + count - 1) % count;
    next_[k] = (k + 1) % count;
  }
  clipped_.assign(count, 0);
  cut_.clear();
  std::uint32_t ear = 0;
  std::size_t left = count, misses = 0;
  while (left > 3) {
    const std::uint32_t a = previous_[ear], c = next_[ear];
    if (IsEar(a, ear, c, steps)) {
      cut_.insert(cut_.end(), {a, ear, c});
      next_[a] = c, previous_[c] = a, clipped_[ear] = 1;
      --left, misses = 0;
      // On past the new edge: ears taken all round keep small, where taking them on from the
      // same corner would fan out from it ever wider.
      ear = next_[c];
    } else if (steps == 0 || ++misses == left) {
      return false;  // once round without an ear: the polygon is not what it seemed
    } else {
      ear = c;
    }
  }
  const std::uint32_t a = previous_[ear], c = next_[ear];
  if (Orient(points_[a], points_[ear], points_[c]) < 0) return false;
  cut_.insert(cut_.end(), {a, ear, c});
  std::copy(cut_.begin(), cut_.end(), triangles);
  return true;
}

// Only a corner that does not turn left (or shares its spot with another) can be in an ear:
// were a corner that turns left in one, the one in it farthest into the ear would not turn left.
// Clipping ears only makes corners turn further left, so the list, made once, holds them all.
// False for a polygon of which more than a quarter of the corners (besides two pairs) share
// their spots: a ring through a bridge has two such pairs; a hostile file goes round a few
// corners over and over.
bool PolygonCutter::FindBlockers() {
  const auto count = static_cast<std::uint32_t>(points_.size());
  blockers_.clear();
  std::size_t twins = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t p = byX_[i];
    const bool twin = (i > 0 && Same(points_[byX_[i - 1]], points_[p])) ||
                      (i + 1 < count && Same(points_[byX_[i + 1]], points_[p]));
    twins += twin;
    if (twin || Orient(points_[(p + count - 1) % count], points_[p], points_[(p + 1) % count]) <= 0)
      blockers_.push_back(p);
  }
  return twins <= 4 + count / 4;
}

// Each edge (numbered by the corner it leaves) against those that begin further right before it
// ends. True also when the steps run out first.
bool PolygonCutter::CrossesItself(std::size_t& steps) {
  const auto count = static_cast<std::uint32_t>(points_.size());
  const auto from = [&](std::uint32_t edge) { return points_[edge]; };
  const auto to = [&](std::uint32_t edge) { return points_[(edge + 1) % count]; };
  const auto left = [&](std::uint32_t edge) { return std::min(from(edge).x, to(edge).x); };
  std::vector<std::uint32_t>& edges = edges_;
  edges = byX_;
  std::sort(edges.begin(), edges.end(),
            [&](std::uint32_t i, std::uint32_t j) { return left(i) < left(j); });
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t e = edges[i];
    const double right = std::max(from(e).x, to(e).x);
    for (std::uint32_t j = i + 1; j < count && left(edges[j]) <= right; ++j) {
      if (steps == 0) return true;
      --steps;
      if (CrossProperly(from(e), to(e), from(edges[j]), to(edges[j]))) return true;
    }
  }
  return false;
}

// Whether the corner b, between a and c, can be clipped: the triangle a b c turns anticlockwise
// and no other corner lies in it or on its edges (of the blockers, only those between its left
// and right ends are looked at). One without area is always an ear, as taking it away changes
// nothing that is covered.
bool PolygonCutter::IsEar(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                          std::size_t& steps) const {
  if (steps == 0) return false;
  --steps;
  const Point &pa = points_[a], &pb = points_[b], &pc = points_[c];
  const double area = Orient(pa, pb, pc);
  if (area <= 0) return area == 0;
  const double left = std::min({pa.x, pb.x, pc.x}), right = std::max({pa.x, pb.x, pc.x});
  auto k = std::lower_bound(blockers_.begin(), blockers_.end(), left,
                            [&](std::uint32_t p, double x) { return points_[p].x < x; });
  for (; k != blockers_.end() && points_[*k].x <= right; ++k) {
    if (steps == 0) return false;
    --steps;
    const std::uint32_t p = *k;
    if (p == a || p == b || p == c || clipped_[p]) continue;
    const Point& q = points_[p];
    const bool blocks = Same(q, pa)   ? EntersAt(p, pa, pb, pc)
                        : Same(q, pb) ? EntersAt(p, pb, pc, pa)
                        : Same(q, pc) ? EntersAt(p, pc, pa, pb)
                                      : InsideOrOn(q, pa, pb, pc);
    if (blocks) return false;
  }
  return true;
}

// Whether an edge of corner p, which lies on the spot of the ear's corner `at`, goes into the
// ear: strictly between its edges there, from `at` to `next` anticlockwise to `previous`.
bool PolygonCutter::EntersAt(std::uint32_t p, const Point& at, const Point& next,
                             const Point& previous) const {
  for (const std::uint32_t other : {previous_[p], next_[p]}) {
    const Point& q = points_[other];
    if (Orient(at, next, q) > 0 && Orient(at, q, previous) > 0) return true;
  }
  return false;
}

}  // namespace kordava
