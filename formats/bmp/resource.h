// Resource and control ids of the Qorv_BMP plug-in.
#pragma once

// Resources.
inline constexpr int IDI_BMP_FORMAT = 10106;
inline constexpr int IDR_BMP_ABOUT = 10107;
inline constexpr int IDD_BMP_PROPERTIES = 10109;
inline constexpr int IDI_BMP_CANCEL = 10112;
inline constexpr int IDI_BMP_OK = 10114;

// Controls.
inline constexpr int IDC_BMP_WIDTH = 10100;
inline constexpr int IDC_BMP_HEIGHT = 10101;
inline constexpr int IDC_BMP_WIDTH_SPIN = 10102;
inline constexpr int IDC_BMP_HEIGHT_SPIN = 10103;
inline constexpr int IDC_BMP_TYPE = 10105;
inline constexpr int IDC_BMP_DEPTH = 10108;
inline constexpr int IDC_BMP_BOTTOM_UP = 10110;
// The colour-space fields: endpoint X, Y, Z and gamma of red, green, blue.
inline constexpr int IDC_BMP_RED_X = 10111;
inline constexpr int IDC_BMP_RED_Y = 10113;
inline constexpr int IDC_BMP_RED_Z = 10115;
inline constexpr int IDC_BMP_RED_GAMMA = 10116;
inline constexpr int IDC_BMP_GREEN_X = 10117;
inline constexpr int IDC_BMP_GREEN_Y = 10118;
inline constexpr int IDC_BMP_GREEN_Z = 10119;
inline constexpr int IDC_BMP_GREEN_GAMMA = 10120;
inline constexpr int IDC_BMP_BLUE_X = 10121;
inline constexpr int IDC_BMP_BLUE_Y = 10122;
inline constexpr int IDC_BMP_BLUE_Z = 10123;
inline constexpr int IDC_BMP_BLUE_GAMMA = 10124;
inline constexpr int IDC_BMP_COMPRESSED = 10125;
inline constexpr int IDC_BMP_QUANTIZER = 10126;
inline constexpr int IDC_BMP_QUANTIZER_LABEL = 10127;
