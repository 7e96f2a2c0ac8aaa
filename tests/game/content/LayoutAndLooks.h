#pragma once

// The packed sample screens with the two property managers that most
// content checks read: the common layout (places, boxes, pictures) and the
// language's looks (fonts, colours).

#include "game/samples/PackedSampleScreens.h"

#include "quobel/PropertyManagers.h"
#include "vanto/properties/PropertyManager.h"

#include <gtest/gtest.h>

namespace game_content_test {

struct LayoutAndLooks : sample_fixture::PackedSampleScreens {
    const vanto::properties::PropertyManager* common = nullptr;
    const vanto::properties::PropertyManager* lang = nullptr;

    void SetUp() override
    {
        PackedSampleScreens::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        common = managers.find(vanto::quobel::common_property_manager_id);
        lang = managers.find(vanto::quobel::lang_property_manager_id);
        ASSERT_NE(common, nullptr);
        ASSERT_NE(lang, nullptr);
    }
};

} // namespace game_content_test
