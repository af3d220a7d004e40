// Resource and control ids of the resampling plug-in.
#pragma once

namespace qorv::rescale {

inline constexpr int kAboutPage = 10518;
inline constexpr int kIconGroup = 10519;
inline constexpr int kDialogTemplate = 10537;

// Controls of the resampling dialog.
inline constexpr int kCumulativeButton = 10500;
inline constexpr int kMirrorButton = 10501;  // then Periodic, Extended Edge, Constant
inline constexpr int kPeriodicButton = 10502;
inline constexpr int kExtendedEdgeButton = 10503;
inline constexpr int kConstantButton = 10504;
inline constexpr int kColourButton = 10505;
inline constexpr int kWidthEdit = 10506;
inline constexpr int kHeightEdit = 10507;
inline constexpr int kWidthSpin = 10508;
inline constexpr int kHeightSpin = 10509;
inline constexpr int kFactorCombo = 10510;
inline constexpr int kAspectButton = 10511;
inline constexpr int kLockButton = 10512;
inline constexpr int kFactorRadio = 10513;
inline constexpr int kSizeRadio = 10514;
inline constexpr int kUpscaleCombo = 10515;
inline constexpr int kFactorEdit = 10516;
inline constexpr int kDownscaleCombo = 10517;
inline constexpr int kColourArrow = 10538;
inline constexpr int kApplyButton = 3;
inline constexpr int kCommitButton = 1;
inline constexpr int kCancelButton = 2;

// Icons: active, then inactive where a toggle has two.
inline constexpr int kCommitIcon = 10520;
inline constexpr int kCancelIcon = 10521;
inline constexpr int kApplyIcon = 10522;
inline constexpr int kCumulativeOffIcon = 10523;
inline constexpr int kCumulativeOnIcon = 10524;
inline constexpr int kAspectOnIcon = 10525;
inline constexpr int kAspectOffIcon = 10526;
inline constexpr int kPeriodicIcon = 10527;
inline constexpr int kExtendedEdgeIcon = 10528;
inline constexpr int kMirrorIcon = 10529;
inline constexpr int kConstantIcon = 10530;
inline constexpr int kPeriodicOffIcon = 10531;
inline constexpr int kExtendedEdgeOffIcon = 10532;
inline constexpr int kMirrorOffIcon = 10533;
inline constexpr int kConstantOffIcon = 10534;
inline constexpr int kLockOnIcon = 10535;
inline constexpr int kLockOffIcon = 10536;

}  // namespace qorv::rescale
