// Resource and control ids of the canvas plug-in.
#pragma once

namespace qorv::canvas {

inline constexpr int kAboutPage = 10420;
inline constexpr int kIconGroup = 10421;
inline constexpr int kDialogTemplate = 10440;

// Controls of the redimension dialog.
inline constexpr int kCumulativeButton = 10400;
inline constexpr int kWidthEdit = 10401;
inline constexpr int kHeightEdit = 10402;
inline constexpr int kWidthSpin = 10403;
inline constexpr int kHeightSpin = 10404;
inline constexpr int kPresetCombo = 10405;
inline constexpr int kAspectButton = 10406;
inline constexpr int kLockButton = 10407;
inline constexpr int kPresetRadio = 10408;
inline constexpr int kCustomRadio = 10409;
inline constexpr int kColourButton = 10410;
inline constexpr int kFirstAnchorButton = 10411;  // Top-Left, row by row to Bottom-Right (10419)
inline constexpr int kApplyButton = 3;
inline constexpr int kCommitButton = 1;
inline constexpr int kCancelButton = 2;

// Icons: active, then inactive where a toggle has two.
inline constexpr int kCommitIcon = 10422;
inline constexpr int kCancelIcon = 10423;
inline constexpr int kApplyIcon = 10424;
inline constexpr int kCumulativeOffIcon = 10425;
inline constexpr int kCumulativeOnIcon = 10426;
inline constexpr int kAspectOnIcon = 10427;
inline constexpr int kAspectOffIcon = 10428;
inline constexpr int kLockOnIcon = 10429;
inline constexpr int kLockOffIcon = 10430;
// The anchor icons in anchor order, Top-Left to Bottom-Right.
inline constexpr int kAnchorIcons[] = {10437, 10438, 10431, 10434, 10435, 10436, 10439, 10432, 10433};

}  // namespace qorv::canvas
