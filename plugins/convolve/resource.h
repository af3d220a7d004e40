// Resource and control ids of the convolution processor.
#pragma once

namespace qorv::convolve_ids {

constexpr int kAboutPage = 10137;
constexpr int kIconGroup = 10138;

// The kernel processing dialog.
constexpr int kProcessingDialog = 10167;
constexpr int kGraph = 10109;
constexpr int kComponentTree = 10135;
constexpr int kComponentCombo = 10136;
constexpr int kLogToggle = 10128;
constexpr int kGridToggle = 10202;
constexpr int kCumulativeToggle = 10100;
constexpr int kLowDownButton = 10101;
constexpr int kLowUpButton = 10102;
constexpr int kHighDownButton = 10103;
constexpr int kHighUpButton = 10104;
constexpr int kRemoveZonesButton = 10105;
constexpr int kApplyButton = 3;
constexpr int kCommitButton = 1;
constexpr int kCancelButton = 2;

constexpr int kMirrorButton = 10106;
constexpr int kPeriodicButton = 10107;
constexpr int kExtendedEdgeButton = 10108;
constexpr int kConstantButton = 10110;
constexpr int kSaveButton = 10111;
constexpr int kDeleteButton = 10112;
constexpr int kEditButton = 10113;
constexpr int kKernelSizeSlider = 10124;
constexpr int kKernelCombo = 10126;
constexpr int kConstantEdit = 10127;
constexpr int kKernelSizeEdit = 10134;
constexpr int kKernelSizeLabel = 10168;
// Variable rows A to E: label, trackbar, edit.
constexpr int kVariableLabels[] = {10117, 10118, 10119, 10120, 10122};
constexpr int kVariableSliders[] = {10114, 10115, 10116, 10121, 10123};
constexpr int kVariableEdits[] = {10129, 10130, 10131, 10132, 10133};

// Icons; of a pair, the first is shown while the button is pressed.
constexpr int kIconCommit = 10139;
constexpr int kIconCancel = 10140;
constexpr int kIconApply = 10141;
constexpr int kIconCumulativeOff = 10142;
constexpr int kIconCumulativeOn = 10143;
constexpr int kTreeImages = 10146;
constexpr int kIconGridOn = 10147;
constexpr int kIconGridOff = 10148;
constexpr int kIconLinearScale = 10149;
constexpr int kIconLogScale = 10150;
constexpr int kIconRemoveZones = 10151;
constexpr int kIconHighUp = 10152;
constexpr int kIconLowDown = 10153;
constexpr int kIconLowUp = 10154;
constexpr int kIconHighDown = 10155;
constexpr int kIconPeriodic = 10156;
constexpr int kIconExtendedEdge = 10157;
constexpr int kIconMirror = 10158;
constexpr int kIconConstant = 10159;
constexpr int kIconPeriodicReleased = 10160;
constexpr int kIconExtendedEdgeReleased = 10161;
constexpr int kIconMirrorReleased = 10162;
constexpr int kIconConstantReleased = 10163;
constexpr int kIconEdit = 10164;
constexpr int kIconDelete = 10165;
constexpr int kIconSave = 10166;

// The kernel editor.
constexpr int kEditorDialog = 10206;
constexpr int kVariableChecks[] = {10172, 10176, 10180, 10184, 10188};
constexpr int kVariableNames[] = {10173, 10177, 10181, 10185, 10189};
constexpr int kVariableFroms[] = {10174, 10178, 10182, 10186, 10190};
constexpr int kVariableTos[] = {10175, 10179, 10183, 10187, 10191};
constexpr int kComputedRadio = 10192;
constexpr int kExplicitRadio = 10193;
constexpr int kNormalizationLabel = 10194;
constexpr int kNormalizationCombo = 10195;
constexpr int kMaskCountLabel = 10196;
constexpr int kMaskCountEdit = 10197;
constexpr int kMasksGroup = 10198;
constexpr int kMaskLabel = 10199;
constexpr int kMaskCombo = 10200;
constexpr int kSizeLabel = 10168;
constexpr int kSizeCombo = 10201;
constexpr int kWeightGrid = 10125;
constexpr int kKindCombo = 10203;
constexpr int kChoiceCombo = 10204;
constexpr int kProgramEdit = 10205;

}  // namespace qorv::convolve_ids
