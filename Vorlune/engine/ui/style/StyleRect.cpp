/*
 * Turns a box rule into pixel coordinates and offers ready-made rules for common layouts.
 * ComputeRect runs the same one-axis step twice, once with the horizontal flags and measures and
 * once with the vertical ones, so the axes never influence each other. That step resolves each
 * measure through StyleValue::ComputeValue against a length, then lets the flags decide which edge
 * fixes the position. The Create functions only fill in flags and measures; nothing is resolved
 * until ComputeRect gets a container.
 */
#include "engine/ui/style/StyleRect.h"

#include "NumericCast.h"

namespace Zividuz::Engine::UI {

int32_t StyleValue::ComputeValue(int32_t size) const
{
    // In 32-bit integers as the rule says; wrapped through unsigned so no size is undefined.
    const auto unit = static_cast<uint32_t>(static_cast<int32_t>(unitValue));
    // For size 200, PIXELS gives (199 × 0) + 1 = 1 and RATIO gives (199 × 1) + 1 = 200, so a ratio
    // of 0.25 comes to 50. UNDEFINED gives 2 − size, which does no harm in StyleValue::ZERO
    // because its value is 0.
    const auto factor = static_cast<int32_t>((static_cast<uint32_t>(size) - 1u) * unit + 1u);
    return Framework::SaturatingCast<int32_t>(static_cast<float>(factor) * value);
}

namespace {

constexpr StyleValue Pixels(float v) { return StyleValue::Create(v, StyleUnit::PIXELS); }

// One axis: the near edge, the far edge, the size and the centring flag, with the box's
// coordinate and size on that axis. Without any of the flags the coordinate stays as it is
// and only the size follows the rule.
void ComputeAxis(AlignMode align, AlignMode nearFlag, AlignMode farFlag, AlignMode centerFlag, const StyleValue& nearM,
                 const StyleValue& farM, const StyleValue& sizeM, int32_t span, int& position, int& size)
{
    const bool isNear = HasFlag(align, nearFlag), isFar = HasFlag(align, farFlag), isCenter = HasFlag(align, centerFlag);
    if (isCenter) {
        // A centred box is measured against the space between the margins, so a ratio here is a
        // share of `inner`, not of `span`. With span 200, margins 20 and 40 and size 100, inner is
        // 140 and the position is 20 + (40 >> 1) = 40.
        const int32_t inner = span - farM.ComputeValue(span) - nearM.ComputeValue(span);
        size = sizeM.ComputeValue(inner);
        position = nearM.ComputeValue(span) + ((inner - size) >> 1);
    }
    // Runs after the centring so that a near flag overrides the centred position while the centred
    // size stays.
    if (isNear)
        position = nearM.ComputeValue(span);
    if (isFar) {
        if (isNear) {
            // Stretches between both edges and ignores the size measure. It reads the position set
            // just above, so the near edge must be handled first; margins wider than the span give
            // a negative size.
            size = span - position - farM.ComputeValue(span);
        } else {
            size = sizeM.ComputeValue(span);
            // Needs the size from the line before: span 200, size 50 and far margin 10 put the box
            // at 140.
            position = span - size - farM.ComputeValue(span);
        }
    } else if (!isCenter) {
        size = sizeM.ComputeValue(span);
    }
}

} // namespace

void StyleRect::ComputeRect(Framework::Rectangle& r, const Framework::Rectangle& container) const
{
    ComputeAxis(align, AlignMode::LEFT, AlignMode::RIGHT, AlignMode::CENTER_HORIZONTAL, left, right, width,
                container.Width, r.X, r.Width);
    ComputeAxis(align, AlignMode::TOP, AlignMode::BOTTOM, AlignMode::CENTER_VERTICAL, top, bottom, height,
                container.Height, r.Y, r.Height);
}

StyleRect StyleRect::CreateFullClient(float l, float t, float r, float b, StyleUnit unit)
{
    StyleRect rule;
    rule.align = AlignMode::CLIENT;
    rule.left = StyleValue::Create(l, unit);
    rule.top = StyleValue::Create(t, unit);
    rule.right = StyleValue::Create(r, unit);
    rule.bottom = StyleValue::Create(b, unit);
    return rule;
}

StyleRect StyleRect::CreateHorizSpan(float l, float r, float h, StyleUnit unit)
{
    StyleRect rule;
    // No vertical flag is set, so the rectangle's Y is kept and only its height is written.
    rule.align = AlignMode::LEFT | AlignMode::RIGHT;
    rule.left = StyleValue::Create(l, unit);
    rule.right = StyleValue::Create(r, unit);
    rule.height = StyleValue::Create(h, unit);
    return rule;
}

StyleRect StyleRect::CreateHorizTable(float from, float to, float h, AlignMode align)
{
    StyleRect rule;
    rule.align = align;
    rule.left = StyleValue::Create(from, StyleUnit::RATIO);
    // `to` is measured from the left but the rule needs a gap from the right: 0.25 to 0.75 in a
    // container 200 wide leaves 50 on each side. The width stays ZERO, so `align` must hold both
    // LEFT and RIGHT for the column to have any width.
    rule.right = StyleValue::Create(1.0f - to, StyleUnit::RATIO);
    rule.height = Pixels(h);
    return rule;
}

StyleRect StyleRect::CreateCenter()
{
    StyleRect rule;
    rule.align = AlignMode::CENTER;
    return rule;
}

StyleRect StyleRect::CreateCenter(float w, float h)
{
    StyleRect rule = CreateCenter();
    rule.width = Pixels(w);
    rule.height = Pixels(h);
    return rule;
}

StyleRect StyleRect::CreateLeft(float l, float w, float h)
{
    StyleRect rule;
    rule.align = AlignMode::LEFT | AlignMode::CENTER_VERTICAL;
    rule.left = Pixels(l);
    rule.width = Pixels(w);
    rule.height = Pixels(h);
    return rule;
}

StyleRect StyleRect::CreateRight(float r, float w, float h)
{
    StyleRect rule;
    rule.align = AlignMode::RIGHT | AlignMode::CENTER_VERTICAL;
    rule.right = Pixels(r);
    rule.width = Pixels(w);
    rule.height = Pixels(h);
    return rule;
}

StyleRect StyleRect::CreateCenterVertical(float l, float r, float h)
{
    StyleRect rule;
    // The width comes from the two side margins; only the height is given, and it is centred with
    // zero top and bottom margins.
    rule.align = AlignMode::LEFT | AlignMode::RIGHT | AlignMode::CENTER_VERTICAL;
    rule.left = Pixels(l);
    rule.right = Pixels(r);
    rule.height = Pixels(h);
    return rule;
}

} // namespace Zividuz::Engine::UI
