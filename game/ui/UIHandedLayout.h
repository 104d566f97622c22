#pragma once

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/math/Vector.h"
#include "engine/reactive/SubscriptionBag.h"

namespace game {

/// Puts its element on the other side of its parent for a left-handed player: while the
/// left-handed setting is on, the element's rectangle is mirrored about its parent's vertical
/// middle line (anchors, pivot and offset), and a row laid out on it (a HorizontalLayoutGroup
/// aligned left) is aligned right; switched off, the authored layout comes back. It follows
/// the setting as it changes, so the settings window's switch moves the fire button at once.
class UIHandedLayout : public engine::Component {
    LONGSHOT_COMPONENT(UIHandedLayout)
public:
    /// True while the element shows mirrored.
    bool IsMirrored() const { return _mirrored; }
    /// Mirrors the element (true) or gives it its authored place (false).
    void SetMirrored(bool mirrored);

    static void DescribeFields(engine::FieldSet<UIHandedLayout>& f);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    bool _mirrored = false;
    engine::SubscriptionBag _changes;
};

}  // namespace game
