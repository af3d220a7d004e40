// Resource and control ids of the Qorv_QRV plug-in.
#pragma once

// Resources.
inline constexpr int IDI_QRV_FORMAT = 10002;
inline constexpr int IDD_QRV_NEW_FILE = 10005;
inline constexpr int IDI_QRV_OK = 10007;
inline constexpr int IDI_QRV_CANCEL = 10009;
inline constexpr int IDD_QRV_DEFAULT_PROPS = 10011;
inline constexpr int IDR_QRV_ABOUT = 10013;
inline constexpr int IDD_QRV_IMAGE_PROPS = 10015;

// Controls.
inline constexpr int IDC_QRV_WIDTH = 10001;
inline constexpr int IDC_QRV_HEIGHT = 10003;
inline constexpr int IDC_QRV_GRAYSCALE = 10004;
inline constexpr int IDC_QRV_ALPHA = 10006;
inline constexpr int IDC_QRV_IMAGE_COUNT = 10008;
inline constexpr int IDC_QRV_IMAGE_LIST = 10010;
inline constexpr int IDC_QRV_WIDTH_SPIN = 10012;
inline constexpr int IDC_QRV_HEIGHT_SPIN = 10014;
inline constexpr int IDC_QRV_APPLY_TO_ALL = 10016;
inline constexpr int IDC_QRV_COUNT_SPIN = 10017;
inline constexpr int IDC_QRV_IMAGE_NUMBER = 10018;
inline constexpr int IDC_QRV_IMAGE_TYPE = 10019;
inline constexpr int IDC_QRV_FORMAT_VERSION = 10020;
