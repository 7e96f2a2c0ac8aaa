#pragma once

// The shops' tests stand on the screens' scene fixture: a running town
// scene "main" with the hero, the goods and the discounts catalogues from
// level keys the test writes first, the purchase actions recorded in order
// and a test host for a shop's four callbacks.

#include "game/support/SceneFixture.h"

namespace shop_test {

using namespace scene_test;
using scene_test::describe;
using scene_test::kScene;
using scene_test::TestHost;
using ShopFixture = scene_test::SceneFixture;

} // namespace shop_test
