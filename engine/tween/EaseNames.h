/*
 * Supplies the easing enum's value and name pairs to the shared enum-name macro, for code that
 * reads curves by name.
 */
#pragma once

// Content files pick easing curves by name ("InOutSine").

#include "engine/core/EnumNames.h"
#include "engine/tween/Ease.h"

// Lists all 31 curves, spelled as in the Names table in Ease.cpp. The two lists are separate, and
// the static_assert there does not look at this one, so adding or renaming a curve means editing
// both or the two lookups will disagree. The pairs carry their own enumerators, so unlike that
// table this list does not depend on order for its meaning. Names are fully qualified because the
// macro is used outside the engine namespace.
LONGSHOT_ENUM_NAMES(engine::Ease, {engine::Ease::Linear, "Linear"}, {engine::Ease::InSine, "InSine"},
                    {engine::Ease::OutSine, "OutSine"}, {engine::Ease::InOutSine, "InOutSine"},
                    {engine::Ease::InQuad, "InQuad"}, {engine::Ease::OutQuad, "OutQuad"},
                    {engine::Ease::InOutQuad, "InOutQuad"}, {engine::Ease::InCubic, "InCubic"},
                    {engine::Ease::OutCubic, "OutCubic"}, {engine::Ease::InOutCubic, "InOutCubic"},
                    {engine::Ease::InQuart, "InQuart"}, {engine::Ease::OutQuart, "OutQuart"},
                    {engine::Ease::InOutQuart, "InOutQuart"}, {engine::Ease::InQuint, "InQuint"},
                    {engine::Ease::OutQuint, "OutQuint"}, {engine::Ease::InOutQuint, "InOutQuint"},
                    {engine::Ease::InExpo, "InExpo"}, {engine::Ease::OutExpo, "OutExpo"},
                    {engine::Ease::InOutExpo, "InOutExpo"}, {engine::Ease::InCirc, "InCirc"},
                    {engine::Ease::OutCirc, "OutCirc"}, {engine::Ease::InOutCirc, "InOutCirc"},
                    {engine::Ease::InBack, "InBack"}, {engine::Ease::OutBack, "OutBack"},
                    {engine::Ease::InOutBack, "InOutBack"}, {engine::Ease::InElastic, "InElastic"},
                    {engine::Ease::OutElastic, "OutElastic"}, {engine::Ease::InOutElastic, "InOutElastic"},
                    {engine::Ease::InBounce, "InBounce"}, {engine::Ease::OutBounce, "OutBounce"},
                    {engine::Ease::InOutBounce, "InOutBounce"});
