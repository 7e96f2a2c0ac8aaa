/*
 * Runs the kiosk screen, where the hero reads the newspaper or subscribes to it. The two click
 * handlers only open something, either the page or a message box, and hide the exit button
 * meanwhile. The rest happens in on_update, which polls the box for its answer and the page for
 * its closed flag, takes the payment, slides the page away and brings the exit button back. At
 * most one page, one box and one mover are held at a time.
 */
#include "game/shops/NewsPaperScreenControl.h"

#include "game/base/CommonManager.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/base/Options.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/base/ControlMovers.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneActions.h"
#include "game/scene/SceneObject.h"
#include "game/shops/NewsPaperPage.h"
#include "game/interface/ShopScreenParts.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/screens/MessageBoxControl.h"

#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"

#include <algorithm>
#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string news_paper_layout_key = "news_paper";
// The building name, the key for the hero's discounted price and the place reported with the money
// spent are all this one string, so they must change together.
const std::string kiosk = "gazeta";
const char* const page_speeds = "root/common/arrive_controllers/simple";

} // namespace

NewsPaperScreenControl::NewsPaperScreenControl(Scene* scene)
    : scene_(*scene), path_(game_screen_layout_path(news_paper_layout_key)),
      read_news_button_(std::make_shared<gui::ButtonWithSpots>()),
      subscribe_button_(std::make_shared<gui::ButtonWithSpots>())
{
    // The holders come before build_button, which may set a size on them. Without the common
    // layout they stay null, and build_button returns before it would use them.
    if (has_common_layout()) {
        holder_ = std::make_unique<quobel::PropertyControlHolder>(this, path_, manager);
        read_holder_ = std::make_unique<quobel::PropertyControlHolder>(read_news_button_.get(), path_ + "/read_news",
                                                                       manager);
        subscribe_holder_ = std::make_unique<quobel::PropertyControlHolder>(subscribe_button_.get(),
                                                                            path_ + "/subscribe_news", manager);
    }
    build_button(*read_news_button_, read_holder_.get(), path_ + "/read_news", "root/buttons/@read_news");
    build_button(*subscribe_button_, subscribe_holder_.get(), path_ + "/subscribe_news",
                 "root/buttons/@subscribe_news");
    read_news_button_->set_on_click([this] { on_read_news(); });
    subscribe_button_->set_on_click([this] { on_subscribe(); });
    add_child(read_news_button_.get());
    add_child(subscribe_button_.get());
    layout_.read(news_paper_layout_key);
    const DiscountsSceneObject* discounts = scene_.discounts().get();
    // With discounts missing or disabled there is nothing to subscribe to, so only the reading
    // button remains, moved to its own position for that case. Its current position is passed as
    // the fallback.
    if (discounts == nullptr || !discounts->discounts_enabled) {
        read_news_button_->set_position(
            shop_parts::layout_point(path_ + "/read_news", "discounts_disabled_position", read_news_button_->position()));
        subscribe_button_->set_visible(false);
    }
}

NewsPaperScreenControl::~NewsPaperScreenControl()
{
    // The mover works on a plain pointer to the page, so it goes before the page does.
    page_mover_.reset();
    if (news_page_)
        news_page_->detach();
    news_page_.reset();
    message_box_.reset();
    // The buttons are shared and may be held elsewhere, so they are taken out of this screen
    // rather than left pointing at a destroyed parent.
    read_news_button_->detach();
    subscribe_button_->detach();
}

const std::string& NewsPaperScreenControl::building_name() const
{
    return kiosk;
}

// Adds face, caption and icon to a button. Without the common layout the button stays bare but
// keeps its click handler and its place as a child.
void NewsPaperScreenControl::build_button(gui::ButtonWithSpots& button, quobel::PropertyControlHolder* holder,
                                          const std::string& node, const std::string& text_key)
{
    if (!has_common_layout())
        return;
    const std::shared_ptr<BaseImageLoader> images = make_scene_image_loader(scene_);
    button.add_spot(gui::make_image_button_spot(node + "/back", manager, images), 0);
    // In design mode the button's layout takes the size of its face alone,
    // before the caption and the icon are added.
    if (design_mode_value.value() && holder) {
        // At least 1 in each direction, so a face with no size gives a 1 by 1 layout and not an
        // empty one.
        const math::Point2<int> extent = button.extent();
        holder->set_dimensions({std::max(extent.x, 1), std::max(extent.y, 1)});
    }
    button.add_spot(gui::make_text_button_spot_with_text(skin_text(text_key), node + "/text", manager,
                                                         shop_parts::font_loader(scene_)),
                    0);
    button.add_spot(gui::make_image_button_spot(node + "/icon", manager, images), 0);
}

// Finds a button by its item name; an unknown name gives null, which the caller has to expect.
quobel::Control* NewsPaperScreenControl::item_button(const std::string& item) const
{
    if (item == "read_news")
        return read_news_button_.get();
    if (item == "subscribe_news")
        return subscribe_button_.get();
    return nullptr;
}

// The price for this hero at the kiosk. It is 0 without the discounts object, and the undiscounted
// price without a hero.
float NewsPaperScreenControl::subscription_price() const
{
    const std::shared_ptr<HeroSceneObject>& hero = scene_.hero();
    const float price = scene_.discounts() ? scene_.discounts()->subscribe_price() : 0.0f;
    return hero ? hero->discounted_price(price, kiosk) : price;
}

void NewsPaperScreenControl::on_read_news()
{
    show_message({});
    show_exit_button(false);
    // Reading again while a page is still held replaces it; the old one leaves the child list
    // first.
    if (news_page_)
        news_page_->detach();
    news_page_ = std::make_shared<NewsControl>(&scene_);
    add_child(news_page_.get());
    // The resting place from the layout must be read before set_position overwrites it, as it is
    // the target of the slide.
    const math::Point2<int> at = news_page_->position();
    news_page_->set_position({at.x, -news_page_->dimensions().width});
    slide_page_to(at);
}

// Replaces any slide under way, so the page follows only the latest target. A page must exist when
// this is called, since the mover is given its plain pointer.
void NewsPaperScreenControl::slide_page_to(const math::Point2<int>& target)
{
    page_mover_ = std::make_shared<MoveControlController>(news_page_.get(), target, page_speeds, manager);
}

// Returns at once with the box open; on_update picks up the answer later.
void NewsPaperScreenControl::show_box(const std::string& buttons, const std::u16string& text)
{
    message_box_ = shop_parts::show_centred_box("subscribe_news", buttons, scene_, text);
    show_exit_button(false);
}

void NewsPaperScreenControl::on_subscribe()
{
    show_message({});
    const DiscountsSceneObject* discounts = scene_.discounts().get();
    // A subscriber gets a notice with no price and no question, and nothing is charged from here.
    if (discounts != nullptr && discounts->is_subscribed()) {
        show_box(ok_buttons, skin_text("root/messages/@news_subscribed"));
        return;
    }
    TextParams params;
    // The question shows the price as a whole number, while on_update takes the unrounded one: a
    // price of 9.6 is shown as 10 and 9.6 is paid.
    set_text_param_wstring(params, u"%price%", shop_parts::decimal(round_to_int(subscription_price())));
    show_box(yes_no_buttons, skin_format("root/messages/@subscribe_news", params));
}

void NewsPaperScreenControl::on_update(float dt)
{
    if (message_box_ && message_box_->is_closed()) {
        show_message({});
        // Any other result just closes the box and leaves the message line empty.
        if (message_box_->result() == yes_answer) {
            // Worked out anew when the answer comes, not remembered from the question, so the
            // check, the payment and the reported sum all use this one value.
            const float price = subscription_price();
            const std::shared_ptr<HeroSceneObject>& hero = scene_.hero();
            DiscountsSceneObject* discounts = scene_.discounts().get();
            // Money equal to the price is enough: 50 against 50 passes and leaves 0. A missing
            // hero or discounts object ends in the same message as too little money.
            if (!hero || discounts == nullptr || price > hero->money()) {
                show_message(skin_text("root/common/@not_enough_money"));
            } else {
                show_message(skin_text("root/common/@news_subscribed"));
                hero->set_money(hero->money() - price);
                discounts->subscribe();
                shop_parts::dispatch(scene_, make_money_spent_action(kiosk, price));
            }
        }
        // Dropped only after its result has been read. Dropping it also makes sure that one answer
        // is acted on once and not at every update.
        message_box_.reset();
        show_exit_button(true);
    }
    // Leaving takes several updates: with no mover present the slide out begins, and once a mover
    // is found finished the page is detached and released.
    if (news_page_ && news_page_->closed()) {
        if (!page_mover_) {
            const math::Point2<int> at = news_page_->position();
            slide_page_to({at.x, -news_page_->dimensions().width});
        } else if (page_mover_->is_finished()) {
            show_exit_button(true);
            news_page_->detach();
            news_page_.reset();
        }
    }
    // Must stay below the page block. A finished mover survives until the next update so that the
    // block above can see it; cleared earlier, the closed page would find no mover and start
    // sliding again. A finished mover is dropped without another update, which matters because its
    // page may just have been released.
    if (page_mover_) {
        if (page_mover_->is_finished())
            page_mover_.reset();
        else
            page_mover_->update(dt);
    }
}

} // namespace vanto::quobel_game::vor_lane
