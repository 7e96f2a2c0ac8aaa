#pragma once

// The payloads of the game actions the town scene shows effects for.  The
// screens and the hero that post them build these records; the scene reads
// them in its action handler.  The stat effects carry the interface
// helpers' StatParamEffectAction.

#include "game/base/GameEvents.h"
#include "game/scene/Helpers.h"
#include "game_framework/logic/BaseAction.h"
#include "vanto/math/Point2.h"

#include <memory>
#include <string>

namespace Kivo {
class Image;
class MemoryImage;
} // namespace Kivo

namespace vanto::quobel_game::vor_lane {

// "job_maked": the wage of the shift just worked.
struct JobMakedAction : logic::BaseAction {
    explicit JobMakedAction(float wage_) : BaseAction(job_maked_id), wage(wage_) {}
    float wage;
};

// "money_spent": where and how much.
struct MoneySpentAction : logic::BaseAction {
    MoneySpentAction(std::string place_, float amount_)
        : BaseAction(money_spent_id), place(std::move(place_)), amount(amount_)
    {
    }
    std::string place;
    float amount;
};

// How long the shown money holds a wage back after the work effect.
inline constexpr float job_income_hold_seconds = 1.15f;

// A dialog portrait: the picture, its alpha multiplied by the mask laid at
// minus the offset, drawn at the offset over the frame.  The portrait has
// the frame's size (the picture's without a frame); without a mask the
// picture is drawn whole.
std::shared_ptr<Kivo::MemoryImage> make_talk_window(Kivo::Image& picture, Kivo::Image* frame, Kivo::Image* mask,
                                                    const vanto::math::Point2<int>& offset);

} // namespace vanto::quobel_game::vor_lane
