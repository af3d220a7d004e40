// Resource and control ids of the GIF plug-in: its icons, its about page and
// the controls of its settings dialog.
#pragma once

namespace qorv::gif {

// Icons and pages.
inline constexpr int kIconFormat = 10610;
inline constexpr int kAboutPage = 10611;
inline constexpr int kIconOk = 10613;
inline constexpr int kIconCancel = 10614;

// The settings dialog.
inline constexpr int kDialogSettings = 10615;

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdApplyToAll = 10016;
inline constexpr int kIdBackgroundButton = 10505;
inline constexpr int kIdTransparentButton = 10506;
inline constexpr int kIdImageCount = 10602;
inline constexpr int kIdType = 10606;
inline constexpr int kIdQuantizer = 10607;
inline constexpr int kIdImageList = 10615;
inline constexpr int kIdComments = 10616;
inline constexpr int kIdCanvasWidth = 10617;
inline constexpr int kIdCanvasHeight = 10618;
inline constexpr int kIdLoopCount = 10622;
inline constexpr int kIdImageWidth = 10624;
inline constexpr int kIdImageHeight = 10626;
inline constexpr int kIdLeft = 10628;
inline constexpr int kIdTop = 10630;
inline constexpr int kIdTransparent = 10632;
inline constexpr int kIdDisposal = 10634;
inline constexpr int kIdDelay = 10635;
inline constexpr int kIdLoopLabel = 10638;
inline constexpr int kIdDelayLabel = 10640;
inline constexpr int kIdDisposalLabel = 10641;
inline constexpr int kIdCommentsLabel = 10642;
inline constexpr int kIdColorResolution = 10643;
inline constexpr int kIdGlobalPalette = 10644;
inline constexpr int kIdLocalPalette = 10645;
inline constexpr int kIdGlobalPaletteSize = 10646;
inline constexpr int kIdLocalPaletteSize = 10647;
inline constexpr int kIdBackgroundLabel = 10648;
inline constexpr int kIdInterlaced = 10649;

}  // namespace qorv::gif
