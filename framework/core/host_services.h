// The host services as one plug-in sees them: the table that dllInit fills by
// index, the host cookie, and the histogram's own copies of the services it
// uses.  Every plug-in library has its own instance of each.
#pragma once

#include <qorv/abi.h>

#include <span>

namespace qorv {

struct HostServices {
    HostGetConfigFn getConfig = nullptr;
    HostGetDocumentInfoFn getDocumentInfo = nullptr;
    HostWrapBufferFn wrapBuffer = nullptr;
    HostReleaseWrapperFn releaseWrapper = nullptr;
    HostGetImageSizeFn getImageSize = nullptr;
    HostLockMonoRowFn lockMonoRow = nullptr;
    HostLockColorRowFn lockColorRow = nullptr;
    HostLockIndexRowFn lockIndexRow = nullptr;
    HostLockByteRowFn lockByteRow = nullptr;
    HostUnlockRowFn unlockRow = nullptr;
    HostResizeImageFn resizeImage = nullptr;
    HostCopyImageFn copyColorImage = nullptr;
    HostCopyImageFn copyMonoImage = nullptr;
    HostComponentFn extractComponent = nullptr;
    HostComponentFn storeComponent = nullptr;
    void* unused15 = nullptr;
    HostGetPixelFn getPixel = nullptr;
    HostReadSettingFn readSetting = nullptr;
    HostWriteSettingFn writeSetting = nullptr;
    HostProgressFn progress = nullptr;
    HostEnumQuantizersFn enumQuantizers = nullptr;
    HostExpandPaletteFn expandPalette = nullptr;
    HostQuantizeFn quantize = nullptr;
    void* unused23 = nullptr;
    HostEnumComponentsFn enumComponents = nullptr;
    HostImageChangedFn imageChanged = nullptr;
    HostRequestViewerUpdateFn requestViewerUpdate = nullptr;
    HostChooseColorFn chooseColor = nullptr;
    void* unused28 = nullptr;
    void* unused29 = nullptr;
    void* unused30 = nullptr;
    void* unused31 = nullptr;

    // Stores the pointer that getProc returned for a service index.
    void Store(int index, void* service);
};

// Service fetch lists, in the order in which dllInit asks for them.
inline constexpr int kProcessorServiceList[] = {0,  2,  3,  4,  5,  6,  9,  10, 11, 12, 13, 14,
                                                15, 16, 17, 18, 19, 24, 25, 27, 28, 29, 30, 31};
// The formats ask for the size service last, after the list that hosts
// know: they check the planes that a host hands them against the image.
inline constexpr int kFormatServiceList[] = {2, 3, 5, 6, 7, 9, 17, 18, 19, 20, 27, 21, 22, 4};
inline constexpr int kViewerServiceList[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 17, 18, 19, 24, 26};
inline constexpr int kQuantizerServiceList[] = {4, 6, 7, 9, 17, 18, 19};
inline constexpr int kColourSpaceServiceList[] = {17, 18};

// This library's table, filled by dllInit.
HostServices& Host();
// The cookie that the host passed to dllInit.
HostCookie HostCookieValue();
void SetHostCookie(HostCookie cookie);

// The histogram's own copies of services 2, 3, 4, 5, 9 and 13.
const HostServices& HistogramServices();
// With true, copies those six services from Host(); with false does nothing,
// so the copies outlive dllDeinit.
void BindHistogramServices(bool bind);

}  // namespace qorv
