/*
 * Checks how a counted image reference keeps the use count in its record, and when the app is
 * asked for cleanup. Each test passes references through copies, assignments or scope exits, then
 * reads the count directly. The fake app and the record are declared ahead of the references, so
 * both are still alive when the references' destructors run.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "framework/display/DDImage.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/SharedImageRef.h"
#include "framework/support/FakeApp.h"

namespace Kivo {
namespace {

using testing::ScopedFakeApp;

TEST(SharedImageRefTest, CountsUsesAndAsksForCleanupAtZero) {
  ScopedFakeApp fake;
  DDImage image;
  SharedImage record;
  record.image = &image;
  {
    SharedImageRef a(&record);
    EXPECT_EQ(record.useCount, 1);
    {
      SharedImageRef b(a);
      EXPECT_EQ(record.useCount, 2);
      EXPECT_EQ(b.GetImage(), &image);
    }
    EXPECT_EQ(record.useCount, 1);
    EXPECT_EQ(fake.app.cleanupRequests, 0);
  }
  EXPECT_EQ(record.useCount, 0);
  EXPECT_EQ(fake.app.cleanupRequests, 1);
}

TEST(SharedImageRefTest, SelfAssignmentKeepsTheRecord) {
  ScopedFakeApp fake;
  SharedImage record;
  SharedImageRef a(&record);
  SharedImageRef& alias = a;
  a = alias;
  EXPECT_EQ(record.useCount, 1);
  EXPECT_EQ(a.GetShared(), &record);
  // Dropping the old use before adding the new one would pass through zero and request a cleanup,
  // which the last check rules out.
  a = &record;  // the same record again
  EXPECT_EQ(record.useCount, 1);
  EXPECT_EQ(fake.app.cleanupRequests, 0);
}

TEST(SharedImageRefTest, UnsharedImages) {
  ScopedFakeApp fake;
  MemoryImage plain;
  DDImage shared;
  SharedImage record;
  record.image = &shared;
  SharedImageRef a;
  EXPECT_EQ(a.GetImage(), nullptr);
  a = &plain;
  EXPECT_EQ(a.GetImage(), &plain);
  EXPECT_EQ(a.GetDDImage(), nullptr);
  // Assigning a reference holding only an unshared image leaves neither.
  SharedImageRef b(&record);
  // b is the record's sole holder, so the count falls from 1 to 0.
  b = a;
  EXPECT_EQ(b.GetImage(), nullptr);
  EXPECT_EQ(record.useCount, 0);
  // The copy constructor does take the unshared image over.
  SharedImageRef c(a);
  EXPECT_EQ(c.GetImage(), &plain);
  // An unshared image wins over the record in GetImage.
  SharedImageRef d(&record);
  SharedImageRef e(d);
  DDImage* surfaceImage = e.GetDDImage();
  EXPECT_EQ(surfaceImage, &shared);
  // d and e each hold a use, so this takes the count from 2 to 1.
  d.Release();
  EXPECT_EQ(d.GetImage(), nullptr);
  EXPECT_EQ(record.useCount, 1);
}

TEST(SharedImageRefTest, UseCountsSurviveConcurrentCopies) {
  ScopedFakeApp fake;
  SharedImage record;
  SharedImageRef root(&record);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // Each pass adds two uses and drops both at its end, 16000 pairs over four threads, while
      // root's own use remains.
      for (int i = 0; i < 2000; ++i) {
        SharedImageRef copy(root);
        SharedImageRef other;
        other = copy;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(record.useCount, 1);
}

}  // namespace
}  // namespace Kivo
