// Resource and control ids of the spectrum viewer.
#pragma once

namespace qorv::spectrum_ids {

// Icon groups that the host shows for the viewer, and the about page.
constexpr int kViewerIcon1 = 11201;
constexpr int kViewerIcon2 = 11202;
constexpr int kAboutPage = 11203;

// The settings window and its controls.
constexpr int kSettingsDialog = 11204;
constexpr int kScaleButton = 11200;
constexpr int kModulusButton = 11205;
constexpr int kRealButton = 11206;
constexpr int kImaginaryButton = 11207;
constexpr int kGainSlider = 11208;

// Button icons: the first of each pair is shown while the button is pressed.
constexpr int kIconLinearScale = 11209;
constexpr int kIconLogScale = 11210;
constexpr int kIconModulus = 11211;
constexpr int kIconModulusReleased = 11212;
constexpr int kIconReal = 11213;
constexpr int kIconRealReleased = 11214;
constexpr int kIconImaginary = 11215;
constexpr int kIconImaginaryReleased = 11216;

}  // namespace qorv::spectrum_ids
