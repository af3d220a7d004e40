// Resource and control ids of the tone-curve processor.
#pragma once

namespace qorv::tonecurve_ids {

constexpr int kAboutPage = 10741;
constexpr int kIconGroup = 10742;
constexpr int kDialog = 10771;
constexpr int kEditorDialog = 10772;

// The processor dialog's controls in this form.
constexpr int kGraph = 10707;
constexpr int kComponentTree = 10739;
constexpr int kComponentCombo = 10740;
constexpr int kLogToggle = 10733;
constexpr int kGridToggle = 10773;
constexpr int kCumulativeToggle = 10700;
constexpr int kLowDownButton = 10701;
constexpr int kLowUpButton = 10702;
constexpr int kHighDownButton = 10703;
constexpr int kHighUpButton = 10704;
constexpr int kRemoveZonesButton = 10706;
constexpr int kApplyButton = 3;
constexpr int kCommitButton = 1;
constexpr int kCancelButton = 2;

// The dialog's own controls.
constexpr int kFileCombo = 10708;
constexpr int kSaveButton = 10709;
constexpr int kNextPointButton = 10710;
constexpr int kAddPointButton = 10711;
constexpr int kDeletePointButton = 10712;
constexpr int kMoveLeftButton = 10713;
constexpr int kDeleteButton = 10714;
constexpr int kPreviousPointButton = 10715;
constexpr int kEditButton = 10716;
constexpr int kMoveRightButton = 10717;
constexpr int kMoveDownButton = 10719;
constexpr int kMoveUpButton = 10721;
constexpr int kVariableSliders[] = {10723, 10724, 10725, 10730, 10732};
constexpr int kVariableLabels[] = {10726, 10727, 10728, 10729, 10731};
constexpr int kVariableEdits[] = {10734, 10735, 10736, 10737, 10738};

// The editor's controls.
constexpr int kScaleButton = 10705;
constexpr int kPointsEdit = 10718;
constexpr int kSourceEdit = 10720;
constexpr int kClipButton = 10722;
constexpr int kVariableChecks[] = {10774, 10778, 10782, 10786, 10790};
constexpr int kVariableNames[] = {10775, 10779, 10783, 10787, 10791};
constexpr int kVariableFroms[] = {10776, 10780, 10784, 10788, 10792};
constexpr int kVariableTos[] = {10777, 10781, 10785, 10789, 10793};

// Icons; of a pair, the first is shown while the button is pressed.
constexpr int kIconLogScale = 10754;
constexpr int kIconLinearScale = 10753;
constexpr int kIconGridOn = 10751;
constexpr int kIconGridOff = 10752;
constexpr int kIconCumulativeOn = 10747;
constexpr int kIconCumulativeOff = 10746;
constexpr int kIconLowDown = 10757;
constexpr int kIconLowUp = 10758;
constexpr int kIconHighDown = 10759;
constexpr int kIconHighUp = 10756;
constexpr int kIconRemoveZones = 10755;
constexpr int kIconApply = 10745;
constexpr int kIconCommit = 10743;
constexpr int kIconCancel = 10744;
constexpr int kIconEdit = 10760;
constexpr int kIconMoveUp = 10761;
constexpr int kIconDeletePoint = 10762;
constexpr int kIconMoveDown = 10763;
constexpr int kIconMoveLeft = 10764;
constexpr int kIconNextPoint = 10765;
constexpr int kIconPreviousPoint = 10766;
constexpr int kIconMoveRight = 10767;
constexpr int kIconAddPoint = 10768;
constexpr int kIconDelete = 10769;
constexpr int kIconSave = 10770;
// The component tree's images: root, inner item, component.
constexpr int kTreeImages = 10750;

}  // namespace qorv::tonecurve_ids
