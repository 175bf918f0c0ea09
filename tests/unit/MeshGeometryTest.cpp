#include <gtest/gtest.h>

#include <cmath>

#include "engine/MeshGeometry.h"

namespace kordava {
namespace {

// Two triangles folded along their shared edge (0-1): one in the z = 0 plane, one standing up.
ModelData Fold(std::uint32_t groupA, std::uint32_t groupB) {
  ModelData model;
  model.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  model.indices = {0, 1, 2, 3, 5, 4};  // the second uses its own copies of the edge's vertices
  model.smoothing = {groupA, groupB};
  return model;
}

std::array<float, 3> NormalAt(const DrawArrays& arrays, std::size_t corner) {
  return {arrays.normals[corner * 3], arrays.normals[corner * 3 + 1],
          arrays.normals[corner * 3 + 2]};
}

TEST(BuildDrawArrays, SmoothingGroupsDecideWhichFacesShareNormals) {
  struct Case {
    const char* name;
    std::uint32_t a, b;
    bool smoothInput;
    bool shared;
  };
  const Case cases[] = {
      {"same group", 1, 1, true, true},        {"groups sharing a bit", 3, 2, true, true},
      {"different groups", 1, 2, true, false}, {"group 0 stays faceted", 0, 0, true, false},
      {"smoothing off", 1, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DrawArrays arrays = BuildDrawArrays(Fold(c.a, c.b), c.smoothInput);
    ASSERT_EQ(arrays.CornerCount(), 6u);
    const auto first = NormalAt(arrays, 0);  // corner at the shared vertex 0
    const auto second = NormalAt(arrays, 3);
    if (c.shared) {
      // Both corners at the edge take the faces' mean.
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(first[k], second[k], 1e-6);
      EXPECT_NEAR(first[1], std::sqrt(0.5f), 1e-5);
    } else {
      EXPECT_NEAR(first[2], 1.0f, 1e-6);  // flat: the lying triangle's own normal
      EXPECT_NEAR(second[1], 1.0f, 1e-6);
    }
    // The lone corner of each face keeps a unit normal whatever the groups.
    const auto lone = NormalAt(arrays, 2);
    EXPECT_NEAR(std::hypot(lone[0], lone[1], lone[2]), 1.0f, 1e-5);
  }
}

TEST(BuildDrawArrays, DegenerateFacesAndAHugeFanStaySane) {
  // 20000 faces around one vertex in one group, half of them without area.
  ModelData model;
  model.positions = {0, 0, 0};
  for (int i = 0; i < 20001; ++i) {
    const float angle = static_cast<float>(i) * 0.0001f;
    model.positions.insert(model.positions.end(),
                           {std::cos(angle), std::sin(angle), i % 2 ? 0.0f : 0.5f});
  }
  for (std::uint32_t i = 1; i <= 20000; ++i) {
    model.indices.insert(model.indices.end(), {0, i, i % 2 ? i : i + 1});
    model.smoothing.push_back(0xFFFFFFFF);
  }
  const DrawArrays arrays = BuildDrawArrays(model, true);
  ASSERT_EQ(arrays.CornerCount(), 60000u);
  for (float n : arrays.normals) ASSERT_TRUE(std::isfinite(n));
}

TEST(CentreAndFit, CentresOnTheBoxAndFitsTheFarthestVertex) {
  ModelData model;
  model.positions = {10, 0, 0, 30, 0, 0, 20, 40, 0};
  CentreAndFit(model, true);
  EXPECT_FLOAT_EQ(model.positions[0], -kStandardRadius * 10 / std::hypot(10.0f, 20.0f));
  EXPECT_FLOAT_EQ(model.positions[7], kStandardRadius * 20 / std::hypot(10.0f, 20.0f));
  ModelData one;
  one.positions = {5, 5, 5};
  CentreAndFit(one, true);  // no size: centred, not scaled
  EXPECT_EQ(one.positions, (std::vector<float>{0, 0, 0}));
}

TEST(ToLeftHanded, MirrorsYAndKeepsFacesOutward) {
  ModelData model;
  model.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  model.indices = {0, 1, 2};  // counter-clockwise about +z
  ToLeftHanded(model);
  EXPECT_EQ(model.positions, (std::vector<float>{0, 0, 0, 1, 0, 0, 0, -1, 0}));
  EXPECT_EQ(model.indices, (std::vector<std::uint32_t>{0, 2, 1}));
  // The normal by the winding still points along +z.
  const DrawArrays arrays = BuildDrawArrays(model, false);
  EXPECT_NEAR(arrays.normals[2], 1.0f, 1e-6);
}

TEST(Rotation, TurnsFollowTheAxesAndStayRotations) {
  const Matrix3 standUp = AxisRotation(0, -90);
  // The model's up (+z) becomes the world's up (+y), its +y faces the camera (-z).
  EXPECT_NEAR(standUp[1 * 3 + 2], 1.0f, 1e-6);
  EXPECT_NEAR(standUp[2 * 3 + 1], -1.0f, 1e-6);
  Matrix3 m = standUp;
  for (int i = 0; i < 100000; ++i) m = Multiply(m, AxisRotation(2, 0.4f));
  Orthonormalize(m);
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(m[c] * m[c] + m[3 + c] * m[3 + c] + m[6 + c] * m[6 + c], 1.0f, 1e-5);
  // Turning about the model's own z keeps it upright: its z still maps to the world's y.
  EXPECT_NEAR(m[1 * 3 + 2], 1.0f, 1e-3);
}

}  // namespace
}  // namespace kordava
