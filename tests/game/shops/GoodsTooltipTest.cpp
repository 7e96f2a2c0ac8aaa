// The goods tooltip's lines: the title, the improved skills (value or
// maximum), the defence and, for the market, the courses and spells that
// need the item, each block moved down by the steps of the lines above it.

#include "game/interface/GoodsTooltip.h"

#include "game/catalogues/SkillCoursesSceneObject.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/shops/ShopFixture.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Tooltip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shop_test;
namespace gui = vanto::quobel_game::gui;

// Holds the two catalogues whose entries can need a goods item, and turns a filled tooltip into
// plain strings that a test can compare. A test writes its data with stock_hat and needed_by, then
// calls go, then lines. The order matters: lines dereferences the result of find_goods, so the
// item has to be in the catalogue by then.
struct GoodsTooltip : ShopFixture {
    std::shared_ptr<SkillCoursesSceneObject> courses = std::make_shared<SkillCoursesSceneObject>();
    std::shared_ptr<SpellsSceneObject> spells = std::make_shared<SpellsSceneObject>();

    // Two skills (one raising the maximum) and one defence entry.
    void stock_hat()
    {
        level("goods", "groups", "market");
        level("goods/market", "goods", "hat");
        // The order of this list is the order of the skill lines. Charm has both numbers set, so
        // it shows that a maximum other than 0 wins over the value; luck has a maximum of 0 and
        // falls back to its value.
        level("goods/market/hat/improved_skills", "skills", "charm; luck");
        level("goods/market/hat/improved_skills/charm", "value", "5");
        level("goods/market/hat/improved_skills/charm", "max_value", "2");
        level("goods/market/hat/improved_skills/luck", "value", "1.5");
        level("goods/market/hat/improved_skills/luck", "max_value", "0");
        level("goods/market/hat", "defence", "fire");
        level("goods/market/hat/defence/fire", "value", "4");
    }
    // A course of "colledge" and a spell of "magic" that need an item of
    // the group.
    void needed_by(const std::string& group, const std::string& item)
    {
        level("skill_courses", "groups", "colledge");
        level("skill_courses/colledge", "skill_courses", "alchemy");
        level("skill_courses/colledge/alchemy/requirements", "conditions", "item_exist");
        // The course and the spell ask for the same pair of group and item, so a match gives two
        // lines and a mismatch in either part gives none.
        level("skill_courses/colledge/alchemy/requirements/item_exist", "group_name", group);
        level("skill_courses/colledge/alchemy/requirements/item_exist", "item_name", item);
        level("spells", "groups", "magic");
        level("spells/magic", "spells", "shit");
        level("spells/magic/shit/requirements", "conditions", "item_exist");
        level("spells/magic/shit/requirements/item_exist", "group_name", group);
        level("spells/magic/shit/requirements/item_exist", "item_name", item);
    }
    void go()
    {
        // Both catalogues join the scene before start, so they are present when it starts with the
        // data written so far.
        scene->add_object(courses);
        scene->add_object(spells);
        start();
    }
    // Each line: its layout node's last part and its y.
    std::vector<std::string> lines(bool needing_for)
    {
        // A fresh panel on every call keeps the result free of lines from an earlier fill.
        gui::SpotsPanel panel;
        fill_goods_tooltip(panel, *scene, *goods->find_goods("market", "hat"), needing_for);
        std::vector<std::string> out;
        for (const auto& spot : panel.spots()) {
            // A spot that is not text is still listed, as "?" with no text, so it spoils the
            // comparison instead of going unnoticed.
            auto* t = dynamic_cast<gui::SpotsPanelTextSpot*>(spot.get());
            const std::string node = t ? t->holder().name() : "?";
            // For a name without a slash, rfind gives npos and npos + 1 wraps to 0, so the whole
            // name is kept. The text is narrowed character by character, so expected texts should
            // stay in ASCII.
            out.push_back(node.substr(node.rfind('/') + 1) + " " + std::to_string(spot->position().y) + " " +
                          (t ? std::string(t->markup().text().begin(), t->markup().text().end()) : ""));
        }
        return out;
    }
};

TEST_F(GoodsTooltip, LinesStepDownThroughEveryBlock)
{
    text("root/skill_courses/info/@improve_param", u"+%count% %skill_name%");
    text("root/skill_courses/info/@improve_max_param", u"max +%count% %skill_name%");
    text("root/common/@goods_tooltip_defence", u"%type% %value%");
    text("root/common/@goods_needing_for_skill_course", u"for %skill_course_name%");
    text("root/common/@goods_needing_for_spells", u"for %spell_name%");
    text("root/skill_names/@charm", u"Charm");
    text("root/skill_names/@luck", u"Luck");
    text("root/duel_element_names/@fire", u"Fire");
    text("root/skill_courses_names/@alchemy", u"Alchemy");
    text("root/spell_names/@shit", u"Shield");
    text("root/goods_names/@hat", u"Hat");
    stock_hat();
    needed_by("market", "hat");
    go();
    // The title moves nothing, so the first skill also stands at 0. Two skill steps of 20 put the
    // defence at 40, its step of 30 puts the course at 70, and another 20 puts the spell at 90.
    EXPECT_EQ(lines(true), (std::vector<std::string>{"title 0 Hat", "improve_skill 0 max +2 Charm",
                                                     "improve_skill 20 +1.5 Luck", "defence 40 Fire 4",
                                                     "needing_for 70 for Alchemy", "needing_for 90 for Shield"}));
}

TEST_F(GoodsTooltip, TheDuelScreensAskForNoRequirementLines)
{
    stock_hat();
    needed_by("market", "hat");
    go();
    // The title, two skills and the defence remain, although the course and the spell both need
    // this very item.
    EXPECT_EQ(lines(false).size(), 4u);
}

TEST_F(GoodsTooltip, ANeedOfAnotherGroupGivesNoLine)
{
    stock_hat();
    needed_by("atelie", "hat");
    go();
    // The item name still matches; only the group differs, so a check by name alone would give six
    // lines here.
    EXPECT_EQ(lines(true).size(), 4u);
}

TEST_F(GoodsTooltip, TheTooltipFramesOnePictureOfTheLines)
{
    level("goods", "groups", "market");
    level("goods/market", "goods", "hat");
    go();
    const std::shared_ptr<vanto::quobel::Tooltip> tooltip =
        create_tooltip_info(*scene, *goods->find_goods("market", "hat"), true);
    ASSERT_NE(tooltip, nullptr);
    ASSERT_NE(tooltip->content(), nullptr);
    EXPECT_EQ(lines(true).size(), 1u) << "the title alone";
}

} // namespace
