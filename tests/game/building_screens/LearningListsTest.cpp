// The college's course list and the ministry's spell list: the lesson rule
// both share (the gain, the first lesson's price, the refusals and their
// order, completion), the plates' states and grid, the requirement boxes
// and their walks, and the tooltips of both lists and of the duel.

#include "game/building_screens/SkillCoursesButtonsControl.h"
#include "game/building_screens/SpellButtonsControl.h"

#include "game/catalogues/SkillCoursesSceneObject.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/interface/SpellTooltip.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/hud/InterfaceControl.h"
#include "game/support/SceneFixture.h"
#include "game/tutorial/TutorialSceneObject.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "game_framework/screens/SpotsPanel.h"
#include "game/interface/ImageProgressSpots.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/Tooltip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace scene_test;
using vanto::math::Point2;
namespace gui = vanto::quobel_game::gui;
using Outcome = LearningListControl::Outcome;

// The part after the last slash. A name with no slash comes back whole, because rfind then gives
// npos and npos + 1 wraps to 0.
std::string leaf(const std::string& node) { return node.substr(node.rfind('/') + 1); }
// Cuts each UTF-16 unit to one char, which keeps ASCII text intact and nothing else; the keys and
// texts these tests compare are all ASCII.
std::string narrow_text(const std::u16string& text) { return std::string(text.begin(), text.end()); }
// A skill of this value must not spread into the stored progress; LessonGainTable feeds it in and
// expects the progress to stay finite.
const float nan_value = std::numeric_limits<float>::quiet_NaN();

// Selects which list a test works on. The fixture's helpers branch on it, so it has to be set
// before items(), open(), progress() or set_progress() is called.
enum class Kind { course, spell };
const char* kind_name(Kind k) { return k == Kind::course ? "course" : "spell"; }

// The fixture for both lists. A test goes through layout(), items(), then open(), and sets the
// hero with stats() after that. Tests that run several rows call reset_row() between them, so that
// recorded actions, host lines and progress of one row do not reach the next.
struct LearningLists : SceneFixture {
    // Made after the layouts they bind to (layout()).
    std::shared_ptr<SkillCoursesSceneObject> courses;
    // Both catalogues are made and added to the scene whichever kind is tested; only the one
    // matching the kind gets items from items().
    std::shared_ptr<SpellsSceneObject> spells;
    // Held by the shared base, so one test body can give lessons and read plates without knowing
    // which list it has. The tooltip tests cast it down where they need fill_tooltip(), whose
    // arguments differ between the two.
    std::shared_ptr<LearningListControl> list;
    Kind kind = Kind::course;

    // The list goes first, then the catalogues it shows, and the base fixture is torn down last,
    // since the list was built on the raw scene pointer.
    void TearDown() override
    {
        list.reset();
        courses.reset();
        spells.reset();
        SceneFixture::TearDown();
    }
    // Adds the two "learned" actions to those the base records in `actions`. The enrolment action
    // is not among them, so the expected sequences elsewhere leave it out and the enrolment test
    // listens for it with its own handler.
    std::vector<vanto::NameId> recorded_ids() const override
    {
        std::vector<vanto::NameId> ids = SceneFixture::recorded_ids();
        ids.push_back(skill_course_learned_id);
        ids.push_back(spell_learned_id);
        return ids;
    }

    // Plates of 100 x 40 for both lists, `cols` to a row from (20, 30)
    // with gaps of 10 x 5.
    void layout(const std::string& cols = "2", const std::string& tooltip = "")
    {
        // The pictures give the plates their size. With two columns the places are (20, 30), (130,
        // 30) and then (20, 75): 20 + 100 + 10 across, 30 + 40 + 5 down.
        for (const char* name : {"plain", "locked", "begun", "done", "bar"})
            picture(name, 100, 40);
        std::string body;
        for (const char* key : {"skill_courses", "spells"}) {
            body += std::string("<") + key + R"( position="0; 0" dimensions="1024; 768" cols=")" + cols +
                    R"(" button_offset="10; 5"><panel position="0; 0" dimensions="600; 600" first_position="20; 30"/>)";
            // One button node for each plate state, each with its own back picture. The suffix
            // ends up in the node's name, which is how state() tells the states apart.
            for (const auto& [suffix, image] : std::vector<std::pair<std::string, std::string>>{
                     {"", "plain"}, {"_deny", "locked"}, {"_in_progress", "begun"}, {"_complete", "done"}})
                body += "<button" + suffix + R"(><back normal_image=")" + image + R"(" active_image=")" + image +
                        R"(" selected_image=")" + image + R"(" disabled_image=")" + image +
                        R"("/><progress normal_image="bar" active_image="bar" selected_image="bar" disabled_image="bar"/></button)" +
                        suffix + ">";
            body += "<tooltip " + tooltip + "/></" + key + ">";
        }
        layout_xml("<gui><game_screens>" + body + "</game_screens></gui>");
        // A fresh pair for each layout, so enabled flags and progress set on an earlier pair are
        // gone. set_progress() and set_enabled() must therefore come after this call.
        courses = std::make_shared<SkillCoursesSceneObject>();
        spells = std::make_shared<SpellsSceneObject>();
    }
    // The catalogue of the kind: one group ("colledge" for courses, "duel"
    // for spells) with the items, each given as its name and its keys; a
    // course's keys use `time`, a spell's `learn_time` for "T".
    void items(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        std::string names, body;
        for (const auto& [name, keys] : entries) {
            names += (names.empty() ? "" : "; ") + name;
            std::string k = keys;
            const std::string time_key = kind == Kind::course ? "time" : "learn_time";
            // Searching again from the same place ends, because neither replacement contains a
            // capital T: T="10" becomes time="10" or learn_time="10" and cannot match a second
            // time.
            for (std::size_t at = k.find("T="); at != std::string::npos; at = k.find("T=", at))
                k.replace(at, 1, time_key);
            body += "<" + name + " " + k + "</" + name + ">";
        }
        if (kind == Kind::course)
            level_xml(R"(<skill_courses groups="colledge"><colledge skill_courses=")" + names + R"(">)" + body +
                      "</colledge></skill_courses>");
        else
            level_xml(R"(<spells groups="duel"><duel spells=")" + names + R"(">)" + body + "</duel></spells>");
    }
    // The group items() writes for the current kind; lesson() passes it on, so the two have to
    // agree.
    std::string group() const { return kind == Kind::course ? "colledge" : "duel"; }
    // Needs the layout and the level data in place. The plates stand when it returns, but they
    // were judged by the hero as he was then; a test that calls stats() afterwards and looks at
    // plate states has to call recreate_buttons() first.
    void open()
    {
        scene->add_object(courses);
        scene->add_object(spells);
        start();
        // The course list is bound to one group, while the spell list takes no group and shows the
        // spells of all of them, as SpellsOfEveryGroupAndThePressedOneFoundByNameTheLastWins
        // checks.
        if (kind == Kind::course)
            list = std::make_shared<SkillCoursesButtonsControl>(scene.get(), "colledge");
        else
            list = std::make_shared<SpellButtonsControl>(scene.get());
        host.install(*list);
        update();
    }
    // One short frame. This is where plates marked dirty are rebuilt and where the follow-up of an
    // answered requirement box is finished.
    void update() { list->on_update(0.01f); }
    // The list of the kind with one plate "a" of 10 time units a lesson and
    // the HUD that previews it; the hero has 30 time units.
    std::shared_ptr<InterfaceSceneObject> open_one_plate_with_hud()
    {
        layout();
        items({{"a", R"(T="10" learn_units="100">)"}});
        auto hud = std::make_shared<InterfaceSceneObject>();
        scene->add_object(hud);
        open();
        hud->on_resources_loaded();
        stats(30, 100, 50, 100, 30);
        return hud;
    }
    using Previews = std::function<std::map<std::string, float>()>;
    // The body on both lists, each with that one plate put up, given the
    // HUD's previews.
    void on_both_lists_with_one_plate(const std::function<void(const Previews&)>& body)
    {
        for (const Kind k : {Kind::course, Kind::spell}) {
            SCOPED_TRACE(kind_name(k));
            kind = k;
            const std::shared_ptr<InterfaceSceneObject> hud = open_one_plate_with_hud();
            ASSERT_NE(hud->control(), nullptr);
            put_up(*list);
            body([&hud] { return hud->control()->stat_previews(); });
            // The body may have taken the list down and released it itself, as the HUD preview
            // test does.
            if (list)
                take_down(*list);
            reset_row();
        }
    }
    // The body on both lists, each laid out afresh and reset after.
    void on_both_kinds(const std::function<void()>& body)
    {
        for (const Kind k : {Kind::course, Kind::spell}) {
            SCOPED_TRACE(kind_name(k));
            kind = k;
            layout();
            body();
            reset_row();
        }
    }
    // Drops the list before the catalogues and restarts the scene. The next row must lay out anew,
    // because the catalogues are gone too.
    void reset_row()
    {
        list.reset();
        courses.reset();
        spells.reset();
        restart();
    }
    // The hero's skill, morale, time and money.
    void stats(float skill, float skill_max, float morale, float morale_max, float time = 100, float money = 1000)
    {
        hero->skills.set_max_value("intellect", skill_max);
        hero->skills.set_value("intellect", skill);
        hero->params.morale = morale;
        hero->params.base_max_morale = morale_max;
        // The maximum is fixed at 100 whatever `time` is. The preview test uses this: a row with
        // 500 time units lies far above it.
        hero->params.base_max_time_units = 100;
        hero->params.time_units = time;
        hero->params.money = money;
        // Without this the hunger alarm would take the first lesson and return Outcome::none in
        // its place.
        hero->params.ate_today = true;
    }
    // False means that no lesson has been recorded for the item, which is different from a
    // recorded progress of 0. Tests use the result to show that a refusal leaves no entry behind.
    bool progress(const std::string& name, float& out) const
    {
        return kind == Kind::course ? courses->learn_progress("colledge", name, out)
                                    : spells->learn_progress("duel", name, out);
    }
    // Writes the progress straight into the catalogue, with no payment and no actions. An item
    // treated this way counts as begun, so its next lesson is free.
    void set_progress(const std::string& name, float value)
    {
        if (kind == Kind::course)
            courses->course_progress["colledge"][name] = value;
        else
            spells->set_learn_progress("duel", name, value);
    }
    // Calls the lesson rule without a click. `available` stands for the plate's own flag: false
    // says that the requirements are unmet and leads to the requirement box or the message line.
    Outcome lesson(const std::string& name, bool available = true)
    {
        return list->take_lesson(group(), name, available);
    }
    // The first plate of that name. An unknown name throws, which fails the test at once and
    // spares the callers a null check. Ask again after a rebuild instead of keeping the reference.
    const ScrolledListControl::ButtonData& button(const std::string& name) const
    {
        for (const auto& b : list->buttons())
            if (b->name == name)
                return *b;
        throw std::runtime_error("no button " + name);
    }
    // The name of the layout node the plate was made from: "button", "button_deny",
    // "button_in_progress" or "button_complete".
    std::string state(const std::string& name) const { return leaf(button(name).button->holder()->name()); }
    // The plate's spots in their own order, each as a short word: texts by what they say, pictures
    // by their node. Spots of other types are left out.
    std::vector<std::string> spots(const std::string& name) const
    {
        std::vector<std::string> out;
        for (const auto& entry : button(name).button->spots()) {
            if (auto* t = dynamic_cast<gui::TextButtonSpot*>(entry.spot.get()))
                out.push_back(narrow_text(t->markup(vanto::quobel::BasicButton::normal).text()));
            else if (auto* p = dynamic_cast<ImageProgressButtonSpot*>(entry.spot.get()))
                out.push_back(leaf(p->holder().name()) + " " + std::to_string(p->progress).substr(0, 4));
            else if (auto* i = dynamic_cast<gui::ImageButtonSpot*>(entry.spot.get()))
                out.push_back(leaf(i->holder().name()));
        }
        return out;
    }
    // The scripts run so far in their order, joined by "|", so that one string can state both
    // which steps a walk takes and which comes first.
    std::string scripts() const
    {
        std::string out;
        for (const std::string& s : scene->scripts)
            out += (out.empty() ? "" : "|") + s;
        return out;
    }
    // The tooltip panel's spots: node, offset y and text.
    static std::vector<std::string> lines(gui::SpotsPanel& panel)
    {
        std::vector<std::string> out;
        for (const auto& spot : panel.spots()) {
            if (auto* t = dynamic_cast<gui::SpotsPanelTextSpot*>(spot.get()))
                out.push_back(leaf(t->holder().name()) + "@" + std::to_string(t->position().y) + " " +
                              narrow_text(t->markup().text()));
            else if (auto* i = dynamic_cast<gui::SpotsPanelImageSpot*>(spot.get()))
                out.push_back(leaf(i->holder().name()) + "@" + std::to_string(i->position().y));
        }
        return out;
    }
};

// --- The lesson rule, both lists -----------------------------------------------------

TEST_F(LearningLists, LessonGainTable)
{
    // One lesson each: the hero's state, the progress before it and the progress expected after
    // it.
    struct Case {
        const char* name;
        float skill, skill_max, morale, morale_max;
        bool halved;
        // Zero would not do for "no lesson yet", since it would create an entry and make the
        // lesson a later one.
        float before; // negative: no lesson yet
        float learn_units;
        float after;
    };
    // Edges worth tracing: 95 + 9.75 = 104.75 is cut to the 100 needed; morale -10 gives the
    // factor 0.5 - 0.05 = 0.45; morale -300 would give -1, and the gain stops at 0 instead of
    // taking progress away; a skill that is no number also gains 0.
    const Case cases[] = {
        {"skill 30 of 100, morale 50 of 100", 30, 100, 50, 100, false, -1, 100, 9.75f},
        {"gains halved", 30, 100, 50, 100, true, -1, 100, 4.875f},
        {"both at their maxima", 100, 100, 100, 100, false, -1, 100, 20.0f},
        {"95 and 9.75 of 100 completes", 30, 100, 50, 100, false, 95, 100, 100.0f},
        {"a skill maximum of 0 adds no share", 30, 0, 50, 100, false, -1, 100, 7.5f},
        {"morale -10", 30, 100, -10, 100, false, 40, 100, 40 + 1.3f * 10 * 0.45f},
        {"morale far below nothing teaches nothing", 30, 100, -300, 100, false, 40, 100, 40.0f},
        {"a morale maximum of 0", 30, 100, 50, 0, false, -1, 100, 6.5f},
        {"a skill of no number", nan_value, 100, 50, 100, false, 40, 100, 40.0f},
    };
    for (Kind k : {Kind::course, Kind::spell}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind_name(k)) + ": " + c.name);
            kind = k;
            layout();
            items({{"a", R"(price="10" T="10" learn_units=")" + std::to_string(c.learn_units) + R"(">)"}});
            if (c.before >= 0)
                set_progress("a", c.before);
            open();
            stats(c.skill, c.skill_max, c.morale, c.morale_max);
            // Set after stats(), which does not touch it. reset_row() keeps it from reaching the
            // next case.
            hero->params.gains_halved = c.halved;
            const Outcome outcome = lesson("a");
            float after = -1;
            ASSERT_TRUE(progress("a", after));
            EXPECT_FLOAT_EQ(after, c.after);
            EXPECT_TRUE(std::isfinite(after));
            // A lesson that teaches nothing still counts as progressed: the rows that stay at 40
            // of 100 expect that outcome, not a refusal.
            EXPECT_EQ(outcome, c.after == c.learn_units ? Outcome::completed : Outcome::progressed);
            reset_row();
        }
    }
}

// The course stands at 95 of 100, so a gain of 9.75 finishes it. Each improved skill then gets its
// value and its maximum raised: intellect goes from 30 of 100 to 35 of 110, charm from 10 of 50 to
// 12 with its maximum unchanged, as its max_value is 0.
TEST_F(LearningLists, ACompletedCourseRaisesItsSkillsInNameOrder)
{
    layout();
    items({{"maths", R"(price="10" T="10" learn_units="100"><improved_skills skills="intellect; charm">
              <intellect value="5" max_value="10"/><charm value="2" max_value="0"/></improved_skills>)"}});
    set_progress("maths", 95);
    open();
    stats(30, 100, 50, 100);
    hero->skills.set_max_value("charm", 50);
    hero->skills.set_value("charm", 10);
    EXPECT_EQ(lesson("maths"), Outcome::completed);
    EXPECT_FLOAT_EQ(hero->stat_value("intellect"), 35.0f);
    EXPECT_FLOAT_EQ(hero->stat_max("intellect"), 110.0f);
    EXPECT_FLOAT_EQ(hero->stat_value("charm"), 12.0f);
    EXPECT_FLOAT_EQ(hero->stat_max("charm"), 50.0f);
    // No money_spent here, although the course has a price: progress was recorded before this
    // lesson, so it is not the first. The time is spent before the course is reported as learned.
    EXPECT_EQ(actions, (std::vector<std::string>{"spend_stat_param_effect time_units", "skill_course_learned"}));
    EXPECT_EQ(host.line(), u"root/common/@skill_course_complete");
    EXPECT_EQ(list->last_sound(), "skill_course_complete");
    // Completion marks the plates for a rebuild and leaves the rebuilding to the next update, so
    // the lesson can run from a plate's own click.
    EXPECT_TRUE(list->buttons_dirty());
}

// A gain of 9.75 leaves a 100 unit item begun but completes a 9 unit one in its first lesson. In
// the second case the words and the sound are those of completion, not of the start, and the
// payment still happens.
TEST_F(LearningLists, FirstLessonsCompletionsAndTheirWordsBothLists)
{
    struct Case {
        Kind kind;
        const char* learn_units;
        // The order counts: the payment, then the time, then the learned action. The money is
        // booked under "colledge" for courses and "ministerstvo" for spells.
        std::vector<std::string> actions;
        std::u16string line;
        const char* sound;
    };
    const Case cases[] = {
        {Kind::course, "100", {"money_spent colledge 10", "spend_stat_param_effect time_units"},
         u"root/common/@skill_course_complete_prc", "skill_course_started"},
        {Kind::course, "9", {"money_spent colledge 10", "spend_stat_param_effect time_units", "skill_course_learned"},
         u"root/common/@skill_course_complete", "skill_course_complete"},
        {Kind::spell, "100", {"money_spent ministerstvo 10", "spend_stat_param_effect time_units"},
         u"root/common/@spell_complete_prc", "learn_spell_started"},
        {Kind::spell, "9", {"money_spent ministerstvo 10", "spend_stat_param_effect time_units", "spell_learned"},
         u"root/common/@spell_complete", "learn_spell_complete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kind_name(c.kind)) + " of " + c.learn_units);
        kind = c.kind;
        layout();
        items({{"a", std::string(R"(price="10" T="10" learn_units=")") + c.learn_units + R"(">)"}});
        open();
        stats(30, 100, 50, 100, 100, 50);
        lesson("a");
        EXPECT_EQ(actions, c.actions);
        EXPECT_EQ(host.line(), c.line);
        EXPECT_EQ(list->last_sound(), c.sound);
        // 50 less the price of 10, also when the first lesson is the last one.
        EXPECT_FLOAT_EQ(hero->money(), 40.0f);
        reset_row();
    }
}

// A lesson that leaves 2 of 3 tells 66 percent, the share truncated, as
// the plate does.
TEST_F(LearningLists, ALessonsWordsTellTheTruncatedShare)
{
    // The item starts at 1 of 3, so this is a later lesson: it expects the "continue" sound and
    // not the "started" one.
    on_both_kinds([this] {
        const bool course = kind == Kind::course;
        items({{"a", R"(price="10" T="1" learn_units="3">)"}});
        set_progress("a", 1);
        open();
        // No skill and full morale: the gain is the lesson's time.
        stats(0, 100, 100, 100);
        // A text made of the placeholder alone, so the host's line is just the number. 2 / 3 is
        // 66.67 percent, and "66" rules out rounding up.
        text(course ? "root/common/@skill_course_complete_prc" : "root/common/@spell_complete_prc", u"%percent%");
        EXPECT_EQ(lesson("a"), Outcome::progressed);
        float after = 0;
        ASSERT_TRUE(progress("a", after));
        EXPECT_FLOAT_EQ(after, 2.0f);
        EXPECT_EQ(host.line(), u"66");
        EXPECT_EQ(list->last_sound(), course ? "skill_course_continue" : "learn_spell_continue");
    });
}

// The rectangle is told first, while nothing has been paid or spent. A listener therefore sees the
// plate's place before the money action arrives.
TEST_F(LearningLists, TheCourseEnrolmentTellsTheButtonsScreenRectangleBeforeTheMoney)
{
    layout();
    items({{"a", R"(price="10" T="10" learn_units="100">)"}, {"b", R"(price="10" T="10" learn_units="100">)"}});
    open();
    stats(30, 100, 50, 100);
    std::vector<std::string> enrolled;
    // The handler writes into `actions` as well, so the enrolment can be placed among the recorded
    // actions and the order checked in one comparison.
    const int id = session.dispatcher().add_handler(skill_course_enrolled_id, [&](const logic::BaseAction& a) {
        const auto& e = static_cast<const SkillCourseEnrolledAction&>(a);
        enrolled.push_back(e.group + "/" + e.name + " " + std::to_string(e.left) + "," + std::to_string(e.top) + "," +
                           std::to_string(e.right) + "," + std::to_string(e.bottom));
        actions.push_back("skill_course_enrolled");
    });
    // Moves the list off the origin, so content and screen coordinates differ: (130, 30) in the
    // content becomes (230, 230) on the screen, and a plate of 100 x 40 ends at (330, 270).
    list->set_position({100, 200});
    lesson("b");
    // The second plate stands at (20 + 110, 30) in the content.
    EXPECT_EQ(enrolled, (std::vector<std::string>{"colledge/b 230,230,330,270"}));
    EXPECT_EQ(actions, (std::vector<std::string>{"skill_course_enrolled", "money_spent colledge 10",
                                                 "spend_stat_param_effect time_units"}));
    // The handler captures the local `enrolled` by reference, so it must be gone from the
    // dispatcher before the test returns.
    session.dispatcher().remove_handler(id);
}

// Both limits are inclusive: 10 time units pay for a lesson of 10, and a money of 10 pays a price
// of 10. A refusal must leave time, money and progress as they were.
TEST_F(LearningLists, TimeMoneyAndTheRefusalsNeverCostBothLists)
{
    struct Case {
        const char* name;
        const char* keys;
        bool begun;
        float time, money;
        Outcome outcome;
        float time_after, money_after;
        // How often the offer to sleep is made. It goes with the lack of time; being short of
        // money does not bring it.
        int go_sleeps;
    };
    // A begun item is taught with no money at all, because the price belongs to the first lesson.
    // An item with nothing to learn counts as learned even though it has no progress entry, and it
    // is refused before the price is taken.
    const Case cases[] = {
        {"time equal to the cost leaves 0", R"(price="10" T="10" learn_units="100">)", false, 10, 50,
         Outcome::progressed, 0, 40, 0},
        {"one short refuses and offers sleep", R"(price="10" T="10" learn_units="100">)", false, 9, 50,
         Outcome::no_time, 9, 50, 1},
        {"money equal to the price pays", R"(price="10" T="10" learn_units="100">)", false, 50, 10,
         Outcome::progressed, 40, 0, 0},
        {"money short", R"(price="10" T="10" learn_units="100">)", false, 50, 9.5f, Outcome::no_money, 50, 9.5f, 0},
        {"later lessons are free", R"(price="10" T="10" learn_units="100">)", true, 50, 0, Outcome::progressed, 40,
         0, 0},
        {"nothing to learn is refused unpaid", R"(price="10" T="10" learn_units="0">)", false, 50, 50,
         Outcome::already_learned, 50, 50, 0},
    };
    for (Kind k : {Kind::course, Kind::spell}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind_name(k)) + ": " + c.name);
            kind = k;
            layout();
            items({{"a", c.keys}});
            if (c.begun)
                set_progress("a", 10);
            open();
            stats(30, 100, 50, 100, c.time, c.money);
            // The plates were built in open(), before stats() set this row's money, so their state
            // has to be judged again.
            list->recreate_buttons();
            // Picks out the one row where the money equals the price; the plate must agree with
            // the lesson rule there and not show the deny look.
            if (c.money == 10) {
                EXPECT_EQ(state("a"), "button") << "money equal to the price is no deny";
            }
            EXPECT_EQ(lesson("a"), c.outcome);
            // A second try shows that the refusal did not itself record something that would
            // change the next answer.
            if (c.outcome == Outcome::already_learned) {
                EXPECT_EQ(lesson("a"), c.outcome) << "and again";
            }
            EXPECT_FLOAT_EQ(hero->params.time_units, c.time_after);
            EXPECT_FLOAT_EQ(hero->money(), c.money_after);
            EXPECT_EQ(host.go_sleeps, c.go_sleeps);
            float p = 0;
            // An entry exists if one was set beforehand or a lesson was given. This covers the
            // refusals: none of them may create an entry, or the next lesson would count as a
            // later one and be free.
            EXPECT_EQ(progress("a", p), c.begun || c.outcome == Outcome::progressed);
            reset_row();
        }
    }
}

// Without the main screen's callbacks a refusal shows nothing and still
// stops the click; a plate the catalogue no longer holds does nothing.
TEST_F(LearningLists, RefusalsWithoutCallbacksAndLessonsOfGoneItemsChangeNothing)
{
    // With both callbacks empty the outcomes must be the same as with them: no_time at 9 of 10
    // time units, no_money at 5 of 10.
    on_both_kinds([this] {
        items({{"a", R"(price="10" T="10" learn_units="100">)"}});
        open();
        list->message_callback = nullptr;
        list->show_go_sleep_callback = nullptr;
        // From here on the list holds what the lessons below add, which has to be nothing.
        host.messages.clear();
        stats(30, 100, 50, 100, 9, 50);
        EXPECT_EQ(lesson("a"), Outcome::no_time);
        stats(30, 100, 50, 100, 50, 5);
        EXPECT_EQ(lesson("a"), Outcome::no_money);
        // A name the catalogue lacks gives none, not one of the refusals, and must come before any
        // use of its price or time.
        EXPECT_EQ(lesson("ghost"), Outcome::none);
        EXPECT_FLOAT_EQ(hero->params.time_units, 50.0f);
        EXPECT_FLOAT_EQ(hero->money(), 5.0f);
        float p = 0;
        EXPECT_FALSE(progress("a", p));
        EXPECT_TRUE(actions.empty());
        EXPECT_TRUE(host.messages.empty());
        EXPECT_EQ(host.go_sleeps, 0);
    });
}

// The alarm takes the first try: it returns none, sends its own action and costs nothing. The same
// try again goes through although the hero still has not eaten, so a repeated click is enough to
// go on.
TEST_F(LearningLists, TheHungerAlarmTakesTheFirstClickOfTheDay)
{
    layout();
    items({{"a", R"(price="10" T="10" learn_units="100">)"}});
    open();
    stats(30, 100, 50, 100, 10, 50);
    // Has to follow stats(), which sets it to true.
    hero->params.ate_today = false;
    EXPECT_EQ(lesson("a"), Outcome::none);
    EXPECT_EQ(actions, (std::vector<std::string>{"not_eat_alarm"}));
    EXPECT_FLOAT_EQ(hero->money(), 50.0f);
    EXPECT_EQ(lesson("a"), Outcome::progressed) << "once a day";
    // The 10 time units were exactly enough for one lesson, so this also shows that the alarmed
    // try spent no time.
    EXPECT_FLOAT_EQ(hero->params.time_units, 0.0f);
}

// The second lesson is taught after the price has gone from 10 to 40. The money stays at 100 - 10
// = 90, since a begun course is not charged again, neither the new price nor the difference.
TEST_F(LearningLists, OnlyTheFirstLessonChargesEvenWhenThePriceChanges)
{
    layout();
    items({{"a", R"(price="10" T="5" learn_units="100">)"}});
    open();
    stats(30, 100, 50, 100, 100, 100);
    lesson("a");
    set("main", kScene + "/skill_courses/colledge/a", "price", "40");
    lesson("a");
    EXPECT_FLOAT_EQ(hero->money(), 90.0f);
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "money_spent colledge 10"), 1);
}

// --- The plates ----------------------------------------------------------------------

TEST_F(LearningLists, PlateStatesAndTheirSpots)
{
    for (Kind k : {Kind::course, Kind::spell}) {
        SCOPED_TRACE(kind_name(k));
        kind = k;
        layout();
        items({{"done", R"(price="10" T="10" learn_units="3">)"},
               {"begun", R"(price="10" T="10" learn_units="3">)"},
               {"locked", R"(price="10" T="10" learn_units="3"><requirements conditions="enough_skill">
                   <enough_skill skill_name="charm" value="5"/></requirements>)"},
               {"dear", R"(price="60" T="10" learn_units="3">)"},
               {"plain", R"(price="12" T="10" learn_units="3">)"}});
        set_progress("done", 3);
        set_progress("begun", 2);
        open();
        stats(30, 100, 50, 100, 100, 50);
        // open() built the plates before the money was 50; with that sum "dear" at 60 is out of
        // reach and "plain" at 12 is not.
        list->recreate_buttons();
        const std::string label = k == Kind::course ? "root/skill_courses_names/@" : "root/spell_names/@";
        const std::string in_progress = k == Kind::course ? "root/skill_courses/@in_progress" : "root/spells/@in_progress";
        EXPECT_EQ(state("done"), "button_complete");
        EXPECT_EQ(spots("done"), (std::vector<std::string>{"back", "complete", label + "done", "icon"}));
        EXPECT_EQ(state("begun"), "button_in_progress");
        // With the text reduced to its placeholder the spot reads as the bare number. The rebuild
        // that follows is needed, because a plate takes its texts when it is made.
        text(in_progress, u"%percent%");
        list->recreate_buttons();
        // The bar and the words tell the same truncated share of 2 / 3: 0.66 and 66.
        EXPECT_EQ(spots("begun"), (std::vector<std::string>{"back", "progress 0.66", "66", label + "begun",
                                                             "icon"}));
        EXPECT_EQ(state("locked"), "button_deny");
        // The two deny plates look alike but differ in this flag. Unmet requirements clear it; a
        // lack of money does not, so a click on "dear" still goes on to the lesson rule and its
        // money refusal.
        EXPECT_FALSE(button("locked").available);
        EXPECT_EQ(state("dear"), "button_deny");
        EXPECT_TRUE(button("dear").available);
        EXPECT_EQ(state("plain"), "button");
        text("root/common/@price", u"%price%");
        list->recreate_buttons();
        EXPECT_EQ(spots("plain"), (std::vector<std::string>{"back", "12", label + "plain", "icon"}));
        // The size comes from the back picture, as the layout gives no dimensions for the buttons.
        EXPECT_EQ(button("plain").button->dimensions(), (vanto::math::Dimensions2<int>{100, 40}));
        reset_row();
    }
}

// A course without its own icon shows the icon of its first improved skill
// in name order; the active, pressed and disabled looks come with it.
TEST_F(LearningLists, ACourseWithoutItsOwnIconShowsItsFirstSkillsIcon)
{
    layout();
    items({{"own", R"(><improved_skills skills="charm"><charm value="1"/></improved_skills>)"},
           {"skilled", R"(><improved_skills skills="intellect; charm"><intellect value="1"/><charm value="1"/>
                         </improved_skills>)"}});
    // Registered before open(), since the plates look for their pictures when they are built.
    // "skilled" gets no picture under its own name, which is what makes it fall back on a skill's.
    for (const char* look : {"_normal", "_active", "_selected", "_disabled"}) {
        picture(std::string("gui/icons/skill_courses/colledge/own") + look, 10, 10);
        picture(std::string("gui/icons/skill_courses/charm") + look, 12, 12);
    }
    open();
    // Finds the icon as the last image spot of the plate; this relies on the icon being put on
    // after the back and the other pictures.
    const auto icon = [&](const std::string& course) -> const gui::ImageButtonSpot* {
        const gui::ImageButtonSpot* last = nullptr;
        for (const auto& entry : button(course).button->spots())
            if (auto* i = dynamic_cast<const gui::ImageButtonSpot*>(entry.spot.get()))
                last = i;
        return last;
    };
    ASSERT_NE(icon("own"), nullptr);
    ASSERT_NE(icon("skilled"), nullptr);
    EXPECT_EQ(icon("own")->image(vanto::quobel::BasicButton::normal),
              scene->images["gui/icons/skill_courses/colledge/own_normal"]);
    EXPECT_EQ(icon("skilled")->image(vanto::quobel::BasicButton::normal),
              scene->images["gui/icons/skill_courses/charm_normal"])
        << "charm comes before intellect";
    EXPECT_EQ(icon("skilled")->image(vanto::quobel::BasicButton::disabled),
              scene->images["gui/icons/skill_courses/charm_disabled"]);
}

// A closed course leaves no hole: "b" takes the second place, not the third. "opened" is closed in
// the level data too, but the catalogue's set_enabled() overrides that. Zero columns are treated
// as one, with rows at 30, 75 and 120.
TEST_F(LearningLists, GridSkipsClosedCoursesAndZeroColumnsMakeOne)
{
    struct Case {
        const char* cols;
        std::vector<Point2<int>> places;
    };
    const Case cases[] = {
        {"2", {{20, 30}, {130, 30}, {20, 75}}},
        {"0", {{20, 30}, {20, 75}, {20, 120}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("cols ") + c.cols);
        layout(c.cols);
        items({{"a", ">"}, {"closed", R"(enabled="false">)"}, {"b", ">"}, {"opened", R"(enabled="false">)"}});
        // Between items() and open(), so the course is already open when the plates are first
        // built.
        courses->set_enabled("colledge", "opened", true);
        open();
        std::vector<std::string> names;
        std::vector<Point2<int>> places;
        for (const auto& b : list->buttons()) {
            names.push_back(b->name);
            places.push_back(b->button->position());
        }
        EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "opened"}));
        EXPECT_EQ(places, c.places);
        reset_row();
    }
}

// A finished shift can make a dear item affordable, so the list answers the action by marking its
// plates dirty. The deny look stays until the next update does the rebuild.
TEST_F(LearningLists, AShiftRebuildsThePlatesAtTheNextUpdate)
{
    kind = Kind::spell;
    layout();
    items({{"a", R"(price="30" T="10" learn_units="30">)"}});
    open();
    stats(30, 100, 50, 100, 100, 20);
    list->recreate_buttons();
    EXPECT_EQ(state("a"), "button_deny");
    // The money is raised by hand, from 20 to 60 against a price of 30; the action dispatched next
    // only tells the list that a shift is over.
    hero->params.money = 60;
    session.dispatcher().dispatch(JobMakedAction(40));
    EXPECT_EQ(state("a"), "button_deny") << "not inside the handler";
    EXPECT_TRUE(list->buttons_dirty());
    update();
    EXPECT_EQ(state("a"), "button");
}

// The plates follow the order of the groups and, inside a group, that of its spells. The same name
// may stand in two groups, and after a rebuild the hovered plate is looked up by name alone, so
// the hover can pass from one group's spell to the other's.
TEST_F(LearningLists, SpellsOfEveryGroupAndThePressedOneFoundByNameTheLastWins)
{
    kind = Kind::spell;
    layout();
    // Written out here because items() makes a single group.
    level_xml(R"(<spells groups="global; duel"><global spells="home; twin"><home/><twin/></global>
                 <duel spells="twin; bolt"><twin/><bolt/></duel></spells>)");
    open();
    std::vector<std::string> names;
    for (const auto& b : list->buttons())
        names.push_back(static_cast<const LearningListControl::LessonButton&>(*b).group + "/" + b->name);
    EXPECT_EQ(names, (std::vector<std::string>{"global/home", "global/twin", "duel/twin", "duel/bolt"}));
    put_up(list);
    // The second plate is global/twin; after a rebuild the duel's twin,
    // the last of that name, is the hovered one.
    move(140, 40);
    ASSERT_NE(list->tooltip_button(), nullptr);
    EXPECT_EQ(static_cast<const LearningListControl::LessonButton&>(*list->tooltip_button()).group, "global");
    // Forces the rebuild with the pointer at rest: the hovered plate changes from global/twin to
    // duel/twin without any move.
    list->set_buttons_dirty();
    update();
    ASSERT_NE(list->tooltip_button(), nullptr);
    EXPECT_EQ(static_cast<const LearningListControl::LessonButton&>(*list->tooltip_button()).group, "duel");
}

// --- Unmet requirements --------------------------------------------------------------

TEST_F(LearningLists, RequirementBoxesAndTheirWalks)
{
    struct Case {
        const char* name;
        Kind kind;
        const char* conditions;
        const char* buildings; // "name=open" or "name=closed", ";" between
        // The first word is the text key. What follows is the expected result of filling in the
        // placeholders, for instance "20 5" for the needed and the present skill.
        const char* box_text;  // "" for the message line
        const char* buttons;
        const char* answer;
        const char* walk;
    };
    // The screen is closed before the hero is sent off. The condition's group supplies the
    // building's name.
    const std::string walk_market =
        "close_screen action_delay=-1.00|move_hero_to_building action_delay=-1.00 building_name=market "
        "call_on_arrive=true instantly=false";
    const std::string walk_college =
        "close_screen action_delay=-1.00|move_hero_to_building action_delay=-1.00 building_name=colledge "
        "call_on_arrive=true instantly=false";
    // An item is worth a walk only if its group is a building that is open. With the building
    // closed or absent the condition is passed over.
    const std::string item = R"(conditions="item_exist"><item_exist group_name="market" item_name="hat"/>)";
    const std::string course_here =
        R"(conditions="skill_course_learned"><skill_course_learned group_name="colledge" skill_course_name="x"/>)";
    // With param="any" one of the listed courses is enough. The box then uses the "_any" text and
    // puts in all the names, joined by a comma.
    const std::string course_any_here =
        R"(conditions="skill_course_learned"><skill_course_learned group_name="colledge" skill_course_name="x; y" param="any"/>)";
    const std::string course_elsewhere =
        R"(conditions="skill_course_learned"><skill_course_learned group_name="arena" skill_course_name="x"/>)";
    // The two lists differ here: the spell list sends the hero to the college for a missing skill,
    // while the course list, being in the college already, has nowhere to send him.
    const std::string skill = R"(conditions="enough_skill"><enough_skill skill_name="charm" value="20"/>)";
    const std::string furniture =
        R"(conditions="furniture_exist"><furniture_exist group_name="market" furniture_name="bed"/>)";
    // The closed shop alone would give the message line. The search goes on to the next condition
    // and finds the skill, so the box is about that one.
    const std::string closed_then_skill = R"(conditions="item_exist; enough_skill"><item_exist group_name="market" item_name="hat"/><enough_skill skill_name="charm" value="20"/>)";
    const Case cases[] = {
        {"course: an item", Kind::course, item.c_str(), "market=open", "root/not_enough_dialog/@skill_course_need_item",
         "yes; no", "yes", walk_market.c_str()},
        {"course: an item, no", Kind::course, item.c_str(), "market=open",
         "root/not_enough_dialog/@skill_course_need_item", "yes; no", "no", ""},
        {"course: an item of a closed shop", Kind::course, item.c_str(), "market=closed", "", "", "", ""},
        {"course: an item of no shop", Kind::course, item.c_str(), "", "", "", "", ""},
        {"course: a course here", Kind::course, course_here.c_str(), "colledge=open",
         "root/not_enough_dialog/@skill_course_need_skill_course_here", "ok", "ok", ""},
        {"course: one of the courses here", Kind::course, course_any_here.c_str(), "colledge=open",
         "root/not_enough_dialog/@skill_course_need_skill_course_here_any x-name, y-name", "ok", "ok", ""},
        {"course: a course elsewhere", Kind::course, course_elsewhere.c_str(), "arena=open",
         "root/not_enough_dialog/@skill_course_need_skill_course", "yes; no", "no", ""},
        {"course: a skill is nothing to walk for", Kind::course, skill.c_str(), "colledge=open", "", "", "", ""},
        {"spell: a skill", Kind::spell, skill.c_str(), "colledge=open",
         "root/not_enough_dialog/@spell_need_skill_value 20 5", "yes; no", "yes", walk_college.c_str()},
        {"spell: an item", Kind::spell, item.c_str(), "market=open", "root/not_enough_dialog/@spell_need_item",
         "yes; no", "yes", walk_market.c_str()},
        {"spell: one of the courses", Kind::spell, course_any_here.c_str(), "colledge=open",
         "root/not_enough_dialog/@spell_need_skill_course_any x-name, y-name", "yes; no", "yes", walk_college.c_str()},
        {"spell: furniture is nothing to walk for", Kind::spell, furniture.c_str(), "market=open", "", "", "", ""},
        {"spell: a closed shop, then a skill", Kind::spell, closed_then_skill.c_str(), "market=closed;colledge=open",
         "root/not_enough_dialog/@spell_need_skill_value 20 5", "yes; no", "no", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kind = c.kind;
        layout();
        items({{"x", ">"}, {"y", ">"}, {"z", std::string(R"(><requirements )") + c.conditions + "</requirements>"}});
        // An empty string stands for no building at all, and the empty entry it may yield is
        // skipped.
        for (const std::string& entry : vanto::properties::split_list(c.buildings)) {
            if (entry.empty())
                continue;
            const auto eq = entry.find('=');
            building(entry.substr(0, eq), entry.substr(eq + 1) == "open");
        }
        text("root/skill_courses_names/@x", u"x-name");
        text("root/skill_courses_names/@y", u"y-name");
        const std::string key = c.box_text;
        // A key without a space is taken whole, since find() then gives npos.
        const std::string only_key = key.substr(0, key.find(' '));
        // Builds the text with just the placeholders its kind of box fills in, so
        // requirement_text() comes out as the key followed by the filled values and can be
        // compared with box_text as it stands.
        if (!key.empty())
            text(only_key, key.find("need_skill_value") != std::string::npos
                               ? u"" + std::u16string(only_key.begin(), only_key.end()) + u" %value% %current_value%"
                           : key.find("_any") != std::string::npos
                               ? std::u16string(only_key.begin(), only_key.end()) + u" %skill_course_name%"
                               : std::u16string(only_key.begin(), only_key.end()));
        open();
        stats(30, 100, 50, 100);
        hero->skills.set_max_value("charm", 50);
        // 4.5 is shown as 5 in the box, so the present value is rounded for display while the
        // condition is judged on the real one.
        hero->skills.set_value("charm", 4.5f);
        EXPECT_EQ(lesson("z", false), Outcome::unmet);
        const auto& box = list->requirement_dialog();
        if (key.empty()) {
            EXPECT_EQ(box, nullptr);
            EXPECT_EQ(host.line(), u"root/common/@cant_learn_now");
        } else {
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(narrow_text(list->requirement_text()), key);
            EXPECT_EQ(host.line(), u"");
            // The ok box has one button, because it only informs; the others ask and need two.
            EXPECT_EQ(box->buttons().size(), std::string(c.buttons) == "ok" ? 1u : 2u);
            ASSERT_FALSE(attached.empty());
            EXPECT_EQ(attached.back().control, box.get());
            // The box goes on layer 2 as the last control attached.
            EXPECT_EQ(attached.back().layer, 2);
            box->on_button(c.answer);
            // The answer's effects are checked after one more frame: the box has been released,
            // the walk target is cleared, and "yes" has run both steps of the walk while "no" and
            // "ok" have run none.
            update();
            EXPECT_EQ(scripts(), c.walk);
            EXPECT_EQ(list->requirement_dialog(), nullptr);
            EXPECT_EQ(list->walk_target(), "");
        }
        EXPECT_TRUE(actions.empty()) << "an unmet lesson costs nothing";
        reset_row();
    }
}

// --- Tooltips ------------------------------------------------------------------------

TEST_F(LearningLists, CourseTooltipRowsStepTheirOffsets)
{
    layout("2", R"(improve_y_offset="7" requirements_y_offset="11")");
    text("root/skill_courses/info/@improve_param", u"+%count% %skill_name%");
    text("root/skill_courses/info/@improve_max_param", u"max +%count%");
    // The value 2.5 is shown as +3, and a max_value of 0 yields no row, so intellect takes one row
    // and charm two. The suffix in enough_skill_2 lets the same kind of condition appear twice;
    // its text is still chosen by the kind and by whether it is met.
    items({{"rich", R"(><improved_skills skills="charm; intellect"><intellect value="2.5" max_value="0"/>
                      <charm value="1" max_value="4"/></improved_skills>
                      <requirements conditions="enough_skill; enough_skill_2"><enough_skill skill_name="charm" value="0"/>
                      <enough_skill_2 skill_name="charm" value="99"/></requirements>)"},
           {"bare", ">"}});
    open();
    gui::SpotsPanel panel;
    ASSERT_TRUE(static_cast<SkillCoursesButtonsControl&>(*list).fill_tooltip(panel, "rich"));
    EXPECT_EQ(lines(panel),
              (std::vector<std::string>{"title@0 root/skill_courses_names/@rich",
                                        "improve_text@0 root/skill_courses/info/@improve_text",
                                        "improve_param@0 +1 root/skill_names/@charm", "improve_param@7 max +4",
                                        "improve_param@14 +3 root/skill_names/@intellect",
                                        "requirements_text@14 root/skill_courses/info/@requirements_text",
                                        "requirements_check_box@14", "requirements_param@14 root/requirements/@enough_skill",
                                        "requirements_check_box@25",
                                        "requirements_param@25 root/requirements/@not_enough_skill"}));
    gui::SpotsPanel bare;
    ASSERT_TRUE(static_cast<SkillCoursesButtonsControl&>(*list).fill_tooltip(bare, "bare"));
    // With nothing improved and nothing required, both blocks are left out together with their
    // headings.
    EXPECT_EQ(lines(bare), (std::vector<std::string>{"title@0 root/skill_courses_names/@bare"}));
    gui::SpotsPanel none;
    EXPECT_FALSE(static_cast<SkillCoursesButtonsControl&>(*list).fill_tooltip(none, "ghost"));
}

// In the list the lines are placed by their heights plus the layout's gap; in the duel by a fixed
// step. Both show the mana rounded to a whole number, halves away from zero: 2.5 is 3, -2.5 is -3
// and 2.4 is 2.
TEST_F(LearningLists, SpellTooltipLinesInTheListAndInTheDuel)
{
    kind = Kind::spell;
    layout("2", R"(desc_lines_offset="5")");
    text("root/spell_descs/@need_mana", u"mana %mana%");
    items({{"bolt", R"(use_units="2.5"><battle spells="attack; heal"><attack type="fire" value="3" duration="1"/>
                      <heal value="2" duration="1"/></battle>
                      <requirements conditions="enough_skill"><enough_skill skill_name="charm" value="0"/></requirements>)"},
           {"calm", R"(use_units="-2.5">)"}, {"small", R"(use_units="2.4">)"}});
    open();
    auto& spells_list = static_cast<SpellButtonsControl&>(*list);
    gui::SpotsPanel panel;
    ASSERT_TRUE(spells_list.fill_tooltip(panel, "duel", "bolt"));
    // The fixture's fonts draw lines of no height: each line starts where
    // the one above ends, plus the gap of 5.
    const std::vector<std::string> got = lines(panel);
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0], "title@0 root/spell_names/@bolt");
    // Only the node and the offset are compared for the effect lines, one for the attack and one
    // for the heal; their wording is left open here.
    EXPECT_EQ(got[1].substr(0, got[1].find(' ')), "desc@0");
    EXPECT_EQ(got[2].substr(0, got[2].find(' ')), "desc@5");
    EXPECT_EQ(got[3], "need_mana@10 mana 3");
    // The requirement block starts at the offset of the mana line, 10, and does not step further
    // down itself.
    EXPECT_EQ(got[4], "requirements_text@10 root/spells/info/@requirements_text");
    EXPECT_EQ(got[5], "requirements_check_box@10");
    EXPECT_EQ(got[6], "requirements_param@10 root/requirements/@enough_skill");

    gui::SpotsPanel calm;
    ASSERT_TRUE(spells_list.fill_tooltip(calm, "duel", "calm"));
    EXPECT_EQ(lines(calm), (std::vector<std::string>{"title@0 root/spell_names/@calm",
                                                     "desc@0 root/spell_descs/global/@calm",
                                                     "need_mana@5 mana -3"}))
        << "no duel effects: the general description; no requirements: no block";
    gui::SpotsPanel small;
    ASSERT_TRUE(spells_list.fill_tooltip(small, "duel", "small"));
    EXPECT_EQ(lines(small).back(), "need_mana@5 mana 2") << "2.4 rounds down";

    // The duel's lines step 20 pixels whatever their heights.
    gui::SpotsPanel duel;
    // The same spell as in the list, but its requirements are not shown here: four spots in place
    // of seven.
    add_spell_tooltip_lines(duel, *scene, *spells->find_spell("duel", "bolt"), false);
    const std::vector<std::string> stepped = lines(duel);
    ASSERT_EQ(stepped.size(), 4u);
    EXPECT_EQ(stepped[1].substr(0, stepped[1].find(' ')), "desc@0");
    EXPECT_EQ(stepped[2].substr(0, stepped[2].find(' ')), "desc@20");
    EXPECT_EQ(stepped[3], "need_mana@40 mana 3");

    // The tooltip is made without a parent and at the origin, so whoever asks for it has to place
    // and attach it. Its last line starts at 40, which is why the frame must be at least that
    // high.
    const std::shared_ptr<vanto::quobel::Tooltip> info = create_spell_tooltip_info(*scene, *spells->find_spell("duel", "bolt"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->parent(), nullptr);
    EXPECT_EQ(info->position(), (Point2<int>{0, 0}));
    EXPECT_GE(info->dimensions().height, 40) << "its frame around the three lines";
    const auto* content = dynamic_cast<const vanto::quobel::StaticImage*>(info->content().get());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(info.use_count(), 1) << "the caller holds the only reference, the picture lives in it";
}

// A preview is given only where a click would teach a lesson: not when the time is short, the
// requirements are unmet, the course is complete or the name is unknown.
TEST_F(LearningLists, TheTooltipStandsOnItsCornerAndThePreviewFollowsTheRules)
{
    kind = Kind::course;
    layout();
    items({{"a", R"(T="10" learn_units="100">)"},
           {"locked", R"(T="10" learn_units="100"><requirements conditions="enough_skill">
                        <enough_skill skill_name="charm" value="5"/></requirements>)"},
           {"done", R"(T="10" learn_units="10">)"}});
    set_progress("done", 10);
    open();
    // The tooltip is held by its lower left corner at (100, 500), so its top is 500 less its
    // height: 500 - 150 = 350.
    EXPECT_EQ(list->tooltip_corner(150), (Point2<int>{100, 350}));
    struct Case {
        const char* course;
        float time;
        std::optional<float> preview;
    };
    // The preview is the time left after the lesson, from 0 up to the hero's maximum: 30 - 10 =
    // 20, 10 - 10 = 0, and 500 - 10 = 490 is cut to 100. At 9 there is no preview, not a negative
    // one.
    const Case cases[] = {
        {"a", 30, 20.0f}, {"a", 10, 0.0f}, {"a", 9, std::nullopt}, {"a", 500, 100.0f},
        {"locked", 30, std::nullopt}, {"done", 30, std::nullopt}, {"ghost", 30, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.course) + " at " + std::to_string(c.time));
        stats(30, 100, 50, 100, c.time);
        EXPECT_EQ(list->time_preview("colledge", c.course), c.preview);
    }
    put_up(list);
    // The middle of the first plate, which covers (20, 30) to (120, 70).
    move(70, 50);
    ASSERT_NE(list->shown_tooltip(), nullptr);
    const auto& tooltip = *list->shown_tooltip();
    EXPECT_EQ(tooltip.position(), (Point2<int>{100, 500 - tooltip.dimensions().height}));
    ASSERT_FALSE(attached.empty());
    EXPECT_EQ(attached.back().control, list->shown_tooltip().get());
}

// The HUD's preview of the time a lesson leaves follows the pointer: set on
// a plate, gone when the pointer rests on no plate, when another control
// takes the event, and when the list goes; both lists.
TEST_F(LearningLists, TheHudPreviewGoesWhenThePointerLeavesThePlatesOrAnotherControlTakesTheEvent)
{
    on_both_lists_with_one_plate([this](const Previews& previews) {
        move(70, 50);
        EXPECT_EQ(previews(), (std::map<std::string, float>{{"time_units", 20.0f}}));
        move(600, 500);
        EXPECT_TRUE(previews().empty()) << "no plate under the pointer";

        move(70, 50);
        // Shows that the preview is back before the next way of losing it is tried; otherwise the
        // empty map below would prove nothing.
        ASSERT_FALSE(previews().empty());
        vanto::quobel::Control other;
        vanto::quobel::Input input;
        vanto::quobel::PositionEvent taken(input, {70, 50});
        // An event that already has a handler belongs to another control, even though its position
        // is over the plate. The list must decline it and drop its hover, tooltip and preview.
        taken.set_handler(&other);
        EXPECT_FALSE(list->handle(taken).value());
        EXPECT_TRUE(previews().empty()) << "another control took the event";
        EXPECT_EQ(list->shown_tooltip(), nullptr);

        move(70, 50);
        ASSERT_FALSE(previews().empty());
        take_down(*list);
        // The HUD outlives the list, so the preview has to be withdrawn by the time the list is
        // gone, or the HUD would go on showing it.
        list.reset();
        EXPECT_TRUE(previews().empty()) << "the list has gone";
    });
}

// A press on a plate takes its tooltip away, not the hover: the plate stays
// the hovered one, so its tooltip does not come back while the pointer
// stays on it, and the lesson's rebuild shows the time the next lesson
// would leave; both lists.
TEST_F(LearningLists, APressTakesThePlatesTooltipAndKeepsItsPreviewThroughTheLesson)
{
    // The numbers follow the time: the preview is 30 - 10 = 20 on hover, the click spends 10 and
    // leaves 20, and the rebuilt plate previews 20 - 10 = 10.
    on_both_lists_with_one_plate([this](const Previews& previews) {
        move(70, 50);
        EXPECT_NE(list->shown_tooltip(), nullptr);
        EXPECT_EQ(previews(), (std::map<std::string, float>{{"time_units", 20.0f}}));

        click(70, 50);
        EXPECT_EQ(list->shown_tooltip(), nullptr) << "the press takes the tooltip";
        EXPECT_TRUE(list->tooltip_button() != nullptr && list->tooltip_button()->name == "a")
            << "the plate stays the hovered one";
        EXPECT_EQ(hero->params.time_units, 20.0f) << "the click gave the lesson";
        // The lesson marks the plates dirty, and the rebuild here finds the hovered plate again by
        // name and refreshes its preview with no move of the pointer.
        update();
        EXPECT_EQ(previews(), (std::map<std::string, float>{{"time_units", 10.0f}})) << "the next lesson's";
        // Still inside the same plate, so this is no new hover and the tooltip stays away.
        move(75, 55);
        EXPECT_EQ(list->shown_tooltip(), nullptr) << "not back while the pointer stays on the plate";

        move(600, 500);
        move(600, 510);
        EXPECT_TRUE(previews().empty());
    });
}

} // namespace
