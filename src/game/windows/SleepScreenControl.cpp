/*
 * Plays an animation and then shows a box with one row for each value above zero. on_update
 * advances the animation and calls create_info once it has ended; handle lets a press skip to the
 * end and a later press set finished_. create_info also records an area per row label, which
 * handle tests against the pointer to attach or drop a tooltip. Box and tooltip join the control
 * tree as plain pointers while the members own them, so they have to be detached before they are
 * released.
 */
#include "game/windows/SleepScreenControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GamePaths.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/windows/AdviceList.h"
#include "game/interface/WindowSupport.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/Tooltip.h"
#include "vanto/ScopeProfiler.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string animation_name = "gui/windows/sleep/anims/sleep";
const std::string box_frame_path = "root/common/tooltips/sleep_back";
const std::string tooltip_frame_path = "root/common/tooltips/sleep_tooltip";

std::string sleep_path()
{
    return game_screen_layout_path("sleep");
}

// The frame picture named by the node's "frame_image".
std::shared_ptr<Kivo::Image> frame_image(Scene* scene, const std::string& path)
{
    if (scene == nullptr || !windows_laid_out())
        return nullptr;
    quobel::QuobelPropertyHolder frame(path, manager);
    const std::string name = frame.text("frame_image", "");
    return name.empty() ? nullptr : scene->scene_image(name);
}

// The panel drawn once into a picture of its extent (at least `min_width`
// wide), shown by a static image.
std::shared_ptr<quobel::StaticImage> panel_picture(gui::SpotsPanel& panel, int min_width)
{
    const math::Point2<int> extent = panel.extent();
    auto picture = std::make_shared<Kivo::MemoryImage>();
    // The size is at least 1 by 1, so an empty panel still gives a valid picture.
    picture->Create(std::max({extent.x, min_width, 1}), std::max(extent.y, 1));
    picture->Clear();
    {
        // The inner block ends the Graphics object before the picture is handed on.
        Kivo::Graphics g(picture.get());
        panel.draw(g);
    }
    auto content = std::make_shared<quobel::StaticImage>();
    content->set_shared_image(picture);
    content->set_dimensions({picture->GetWidth(), picture->GetHeight()});
    return content;
}

} // namespace

void SleepScreenControl::Area::rect_move_to(const math::Point2<int>& point)
{
    // The far edges move first, while left and top still hold the old corner: 10 to 30 moved to 50
    // becomes 50 to 70.
    right += point.x - left;
    bottom += point.y - top;
    left = point.x;
    top = point.y;
}

void SleepScreenControl::Area::rect_set_size(int width, int height)
{
    right = left + width;
    bottom = top + height;
}

bool SleepScreenControl::Area::contains(const math::Point2<int>& point) const
{
    // The right and bottom edges lie outside, so a left of 10 with a width of 20 covers 10 to 29.
    return left <= point.x && point.x < right && top <= point.y && point.y < bottom;
}

const std::vector<std::string>& SleepScreenControl::line_keys()
{
    // The order here is the order of the rows in the box. The same keys name the values, the
    // layout nodes, the texts and the tooltip areas.
    static const std::vector<std::string> keys{"auto_relax_morale", "auto_relax_mana",   "not_eat_time_penalty",
                                               "morale_time_penalty", "pets_morale", "furnitures_mana",
                                               "not_eat"};
    return keys;
}

SleepScreenControl::SleepScreenControl(Scene* scene, float auto_relax_morale, float auto_relax_mana,
                                       float pets_morale, float furnitures_mana, float not_eat,
                                       float not_eat_time_penalty, float morale_time_penalty)
    : scene_(scene), animation_(std::make_shared<quobel::a3d::AnimationRender>())
{
    set_dimensions(window_layout_size());
    values_ = {{"auto_relax_morale", auto_relax_morale},
               {"auto_relax_mana", auto_relax_mana},
               {"pets_morale", pets_morale},
               {"furnitures_mana", furnitures_mana},
               {"not_eat", not_eat},
               {"not_eat_time_penalty", not_eat_time_penalty},
               {"morale_time_penalty", morale_time_penalty}};
    if (scene_ != nullptr)
        animation_->set_animation(scene_->scene_animation(animation_name));
    animation_->set_time(0.0f);

    AdviceList& advices = AdviceList::shared();
    advices.fill_from(language_text_file_path());
    // Without an advice the panel stays empty, and on_draw then leaves out the backdrop as well.
    if (!advices.empty() && scene_ != nullptr && windows_laid_out())
        advice_panel_.add_spot(gui::make_text_spot_with_text(advices.pick(), sleep_path() + "/advise", manager,
                                                             make_game_font_loader(*scene_)));
    if (windows_laid_out()) {
        quobel::QuobelPropertyHolder layout(sleep_path(), manager);
        advise_back_padding_ = layout.get_vector("advise_back_padding", {0, 0});
        advise_back_color_ = layout.get_color("advise_back_color", Kivo::Color(0, 0, 0, 150));
    }
}

SleepScreenControl::~SleepScreenControl()
{
    // Both were added as children by plain pointer, so they leave the tree before their owners let
    // go of them.
    if (tooltip_)
        tooltip_->detach();
    tooltip_.reset();
    if (info_box_)
        info_box_->detach();
    info_box_.reset();
}

float SleepScreenControl::value_of(const std::string& key) const
{
    // An unknown key counts as 0, which create_info treats as a row not to show.
    const auto it = values_.find(key);
    return it != values_.end() ? it->second : 0.0f;
}

bool SleepScreenControl::magic_shown() const
{
    return scene_ != nullptr && scene_->interface_object() && scene_->interface_object()->mana_panel_visible();
}

quobel::AcceptResult SleepScreenControl::accepts(const quobel::events::Event& event)
{
    return accept_all(event);
}

quobel::HandleResult SleepScreenControl::handle(const quobel::events::Event& event)
{
    if (dynamic_cast<const quobel::SelectPressEvent*>(&event) != nullptr) {
        // A press during the animation jumps to its end, and the next on_update brings up the box.
        // A press at the end closes the matter by setting finished_.
        if (animation_->play_time() <= animation_->get_time())
            finished_ = true;
        else
            animation_->set_time(animation_->play_time());
    } else if (const auto* move = dynamic_cast<const quobel::PositionEvent*>(&event)) {
        vanto::ScopeProfiler scope("SleepScreenControl::handle->tooltip");
        // The areas are relative to the box's content, so the pointer is converted first: with the
        // content at (300, 200), a pointer at (350, 260) is tested as (50, 60).
        const math::Point2<int> origin =
            info_box_ && info_box_->content() ? info_box_->content()->absolute_position() : content_origin_;
        const math::Point2<int> at{move->position().x - origin.x, move->position().y - origin.y};
        std::string found;
        for (const auto& [key, area] : tooltip_areas_)
            if (area.contains(at)) {
                found = key;
                break;
            }
        if (found.empty()) {
            // The key is forgotten as well, so that coming back to the same label builds its
            // tooltip again.
            tooltip_key_.clear();
            if (tooltip_)
                tooltip_->detach();
            tooltip_.reset();
        } else if (found != tooltip_key_) {
            // Moves within one label end up in neither branch and keep the tooltip that is there.
            tooltip_key_ = found;
            attach_tooltip(found);
        }
    }
    return true;
}

void SleepScreenControl::on_update(float dt)
{
    animation_->update(dt);
    // Holding the time at the end keeps the comparison with play_time true for the press handling
    // and for the box.
    if (animation_->get_time() > animation_->play_time())
        animation_->set_time(animation_->play_time());
    // The box is made once and then stays.
    if (info_box_)
        return;
    if (animation_->play_time() <= animation_->get_time())
        create_info();
}

void SleepScreenControl::create_info()
{
    vanto::ScopeProfiler scope("SleepScreenControl::on_update->create_info");
    if (scene_ == nullptr)
        return;
    const std::string info = sleep_path() + "/info";
    // These values stand when the windows are not laid out; the box then has an empty picture 500
    // wide and 1 high.
    int line_y_offset = 50;
    int min_width = 500;
    math::Point2<int> centre{512, 384};
    info_panel_.clear();
    tooltip_areas_.clear();
    if (windows_laid_out()) {
        const std::shared_ptr<BaseImageLoader> images = make_scene_picture_loader(*scene_);
        const std::shared_ptr<BaseFontLoader> fonts = make_game_font_loader(*scene_);
        quobel::QuobelPropertyHolder layout(info, manager);
        line_y_offset = layout.get_int("line_y_offset", 50);
        min_width = layout.get_int("min_width", 500);
        centre = layout.get_point("info_center_pos", {512, 384});

        info_panel_.add_spot(
            gui::make_text_spot_with_text(window_text("root/screens/titles/@sleep"), info + "/title", manager, fonts));
        math::Point2<int> offset{0, 0};
        const bool magic = magic_shown();
        for (const std::string& key : line_keys()) {
            const float value = value_of(key);
            // Written as a negation so that a NaN is skipped along with zero and negative values.
            if (!(value > 0.0f))
                continue;
            // The mana rows appear only while the scene's mana panel is visible.
            if ((key == "auto_relax_mana" || key == "furnitures_mana") && !magic)
                continue;
            auto icon = gui::make_image_spot(info + "/" + key + "_icon", manager, images);
            icon->set_offset(offset);
            auto label = gui::make_text_spot(info + "/" + key + "_text", manager, fonts);
            label->set_offset(offset);
            TextParams params;
            put_int_param(params, u"%value%", round_to_int(value));
            auto shown =
                gui::make_text_spot_with_text(window_format("root/screens/sleep/@" + key, params), info + "/" + key,
                                              manager, fonts);
            shown->set_offset(offset);
            info_panel_.add_spot(icon);
            info_panel_.add_spot(label);
            info_panel_.add_spot(shown);
            // The tooltip area covers the label alone, not the icon or the value beside it.
            Area area;
            area.rect_move_to(label->position());
            const math::Dimensions2<int> size = label->dimensions();
            area.rect_set_size(size.width, size.height);
            tooltip_areas_[key] = area;
            // Only shown rows move the offset, so skipped ones leave no gap: at 50 a row, three
            // rows sit at 0, 50 and 100 and the hint at 150.
            offset.y += line_y_offset;
        }
        auto hint = gui::make_text_spot_with_text(window_text("root/common/@click_to_next"), info + "/click_to_next",
                                                  manager, fonts);
        hint->set_offset(offset);
        info_panel_.add_spot(hint);
    }

    std::shared_ptr<quobel::StaticImage> content = panel_picture(info_panel_, min_width);
    info_box_ = std::make_shared<quobel::Tooltip>(box_frame_path);
    // The box receives a plain pointer to the frame picture, so the member keeps the picture
    // alive.
    info_frame_ = frame_image(scene_, box_frame_path);
    info_box_->set_background(info_frame_.get());
    info_box_->set_content(content);
    // The size is asked for after frame and content are set. A box of 600 by 400 around (512, 384)
    // is placed at (212, 184).
    const math::Dimensions2<int> size = info_box_->dimensions();
    info_box_->set_position({centre.x - size.width / 2, centre.y - size.height / 2});
    add_child(info_box_.get());
    // Taken last, when the box has its position and its parent.
    content_origin_ = content->absolute_position();
}

void SleepScreenControl::attach_tooltip(const std::string& key)
{
    vanto::ScopeProfiler scope("SleepScreenControl::attach_tooltip");
    if (scene_ == nullptr)
        return;
    // The panel can be local because its contents are drawn into a picture that the tooltip shows.
    gui::SpotsPanel panel;
    if (windows_laid_out())
        panel.add_spot(gui::make_text_spot_with_text(window_text("root/screens/sleep/tooltip/@" + key),
                                                     sleep_path() + "/tooltip/text", manager,
                                                     make_game_font_loader(*scene_)));
    std::shared_ptr<quobel::StaticImage> content = panel_picture(panel, 1);
    auto tooltip = std::make_shared<quobel::Tooltip>(tooltip_frame_path);
    tooltip_frame_ = frame_image(scene_, tooltip_frame_path);
    tooltip->set_background(tooltip_frame_.get());
    tooltip->set_content(content);
    // The old tooltip leaves the tree before the assignment releases it.
    if (tooltip_)
        tooltip_->detach();
    tooltip_ = tooltip;
    if (info_box_) {
        const math::Point2<int> box = info_box_->position();
        // Centres the tooltip over the box, its lower edge on the box's top: a box at 212, 600
        // wide, puts a 200 wide tooltip at 412.
        const int x = box.x + (info_box_->dimensions().width - tooltip_->dimensions().width) / 2;
        tooltip_->set_position({x, box.y - tooltip_->dimensions().height});
    }
    add_child(tooltip_.get());
}

void SleepScreenControl::on_draw(Kivo::Graphics& g)
{
    vanto::ScopeProfiler scope("SleepScreenControl::on_draw");
    animation_->draw(g);
    if (!advice_panel_.spots().empty()) {
        const math::Point2<int> top_left = advice_panel_.top_left();
        const math::Point2<int> extent = advice_panel_.extent();
        // The colour is put back afterwards, so later drawing on the same Graphics is not
        // affected.
        const Kivo::Color saved = g.GetColor();
        g.SetColor(advise_back_color_);
        // The extent is measured from the panel's origin, hence the subtraction. A top left of
        // (100, 600), an extent of (500, 640) and padding (10, 5) give a rectangle at (90, 595),
        // 420 wide and 50 high. It is filled before the text so that it lies behind it.
        g.FillRect(top_left.x - advise_back_padding_.x, top_left.y - advise_back_padding_.y,
                   extent.x - top_left.x + 2 * advise_back_padding_.x,
                   extent.y - top_left.y + 2 * advise_back_padding_.y);
        g.SetColor(saved);
    }
    advice_panel_.draw(g);
}

} // namespace vanto::quobel_game::vor_lane
