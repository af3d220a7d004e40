// Resource and control ids of the pixel-mapping processor.
#pragma once

namespace qorv::pixelfn_ids {

constexpr int kAboutPage = 10235;
constexpr int kIconGroup = 10236;
constexpr int kDialog = 10266;
constexpr int kEditorDialog = 10265;

// The processor dialog's controls in this form.
constexpr int kGraph = 10209;
constexpr int kComponentTree = 10233;
constexpr int kComponentCombo = 10234;
constexpr int kLogToggle = 10227;
constexpr int kGridToggle = 10267;
constexpr int kCumulativeToggle = 10200;
constexpr int kLowDownButton = 10201;
constexpr int kLowUpButton = 10202;
constexpr int kHighDownButton = 10203;
constexpr int kHighUpButton = 10204;
constexpr int kRemoveZonesButton = 10205;
constexpr int kApplyButton = 3;
constexpr int kCommitButton = 1;
constexpr int kCancelButton = 2;

// The dialog's own controls.
constexpr int kMirrorButton = 10206;
constexpr int kPeriodicButton = 10207;
constexpr int kExtendedEdgeButton = 10208;
constexpr int kConstantButton = 10210;
constexpr int kSaveButton = 10211;
constexpr int kDeleteButton = 10212;
constexpr int kEditButton = 10213;
constexpr int kFileCombo = 10225;
constexpr int kConstantEdit = 10226;
constexpr int kVariableSliders[] = {10215, 10216, 10217, 10222, 10224};
constexpr int kVariableLabels[] = {10218, 10219, 10220, 10221, 10223};
constexpr int kVariableEdits[] = {10228, 10229, 10230, 10231, 10232};

// The editor's controls.
constexpr int kSourceEdit = 10214;
constexpr int kKindCombo = 10288;
constexpr int kVariableChecks[] = {10268, 10272, 10276, 10280, 10284};
constexpr int kVariableNames[] = {10269, 10273, 10277, 10281, 10285};
constexpr int kVariableFroms[] = {10270, 10274, 10278, 10282, 10286};
constexpr int kVariableTos[] = {10271, 10275, 10279, 10283, 10287};

// Icons; of a pair, the first is shown while the button is pressed.
constexpr int kIconLogScale = 10248;
constexpr int kIconLinearScale = 10247;
constexpr int kIconGridOn = 10245;
constexpr int kIconGridOff = 10246;
constexpr int kIconCumulativeOn = 10241;
constexpr int kIconCumulativeOff = 10240;
constexpr int kIconLowDown = 10251;
constexpr int kIconLowUp = 10252;
constexpr int kIconHighDown = 10253;
constexpr int kIconHighUp = 10250;
constexpr int kIconRemoveZones = 10249;
constexpr int kIconApply = 10239;
constexpr int kIconCommit = 10237;
constexpr int kIconCancel = 10238;
constexpr int kIconMirror = 10256;
constexpr int kIconMirrorReleased = 10260;
constexpr int kIconPeriodic = 10254;
constexpr int kIconPeriodicReleased = 10258;
constexpr int kIconExtendedEdge = 10255;
constexpr int kIconExtendedEdgeReleased = 10259;
constexpr int kIconConstant = 10257;
constexpr int kIconConstantReleased = 10261;
constexpr int kIconEdit = 10262;
constexpr int kIconDelete = 10263;
constexpr int kIconSave = 10264;
// The component tree's images: root, inner item, component.
constexpr int kTreeImages = 10244;

}  // namespace qorv::pixelfn_ids
