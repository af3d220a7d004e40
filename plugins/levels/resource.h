// Resource and control ids of the levels processor.
#pragma once

namespace qorv::levels_ids {

constexpr int kAboutPage = 10819;
constexpr int kIconGroup = 10820;
constexpr int kDialog = 10828;

// The processor dialog's controls in this form.
constexpr int kGraph = 10811;
constexpr int kComponentTree = 10816;
constexpr int kComponentCombo = 10817;
constexpr int kLogToggle = 10812;
constexpr int kGridToggle = 10848;
constexpr int kCumulativeToggle = 10805;
constexpr int kLowDownButton = 10806;
constexpr int kLowUpButton = 10807;
constexpr int kHighDownButton = 10808;
constexpr int kHighUpButton = 10809;
constexpr int kRemoveZonesButton = 10810;
constexpr int kApplyButton = 10800;
constexpr int kCommitButton = 1;
constexpr int kCancelButton = 2;

// The dialog's own buttons.
constexpr int kShiftButton = 10813;
constexpr int kRotateButton = 10814;
constexpr int kScaleButton = 10815;
constexpr int kReverseButton = 10801;
constexpr int kEqualizeButton = 10804;
constexpr int kIncrementButton = 10803;
constexpr int kDecrementButton = 10802;

// Icons; of a pair, the first is shown while the button is pressed.
constexpr int kIconLogScale = 10837;
constexpr int kIconLinearScale = 10836;
constexpr int kIconGridOn = 10834;
constexpr int kIconGridOff = 10835;
constexpr int kIconCumulativeOn = 10825;
constexpr int kIconCumulativeOff = 10824;
constexpr int kIconLowDown = 10831;
constexpr int kIconLowUp = 10832;
constexpr int kIconHighDown = 10833;
constexpr int kIconHighUp = 10830;
constexpr int kIconRemoveZones = 10829;
constexpr int kIconApply = 10823;
constexpr int kIconCommit = 10821;
constexpr int kIconCancel = 10822;
constexpr int kIconShift = 10843;
constexpr int kIconShiftReleased = 10842;
constexpr int kIconRotate = 10839;
constexpr int kIconRotateReleased = 10838;
constexpr int kIconScale = 10841;
constexpr int kIconScaleReleased = 10840;
constexpr int kIconReverse = 10845;
constexpr int kIconEqualize = 10844;
constexpr int kIconIncrement = 10846;
constexpr int kIconDecrement = 10847;
// The component tree's images: root, inner item, component.
constexpr int kTreeImages = 10818;

}  // namespace qorv::levels_ids
