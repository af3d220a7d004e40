// The binary interface between the host and its plug-ins: the exports that a
// plug-in offers, the services that the host offers back, and the callbacks
// through which the host reaches an image owned by a plug-in.  Everything that
// crosses is an integer or a pointer; texts are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>

class QWidget;

namespace qorv {

using HWND = QWidget*;      // a parent window, or null
using ImageHandle = void*;  // a host plane or a wrapped plug-in buffer
using HostCookie = void*;   // the host's name for one loaded plug-in
using Sample = std::uint32_t;
using PaletteEntry = std::uint8_t[3];  // red, green, blue

constexpr int kTextSize = 256;      // every text buffer exchanged with the host
constexpr int kSettingSize = 1024;  // a setting's value as read back
constexpr int kMaxPaletteSize = 256;
// The largest image a document may hold, in pixels; sizes read from files are
// checked against it before memory is taken.  The fuzz build sets a lower
// limit, so that a few bytes of input cannot rightly ask for gigabytes.
#ifdef QORV_MAX_IMAGE_PIXELS
constexpr long long kMaxImagePixels = QORV_MAX_IMAGE_PIXELS;
#else
constexpr long long kMaxImagePixels = 1LL << 28;
#endif

// Component identifiers of the three primaries; further components have the
// positive identifiers that the host lists.
constexpr int kComponentRed = -1;
constexpr int kComponentGreen = -2;
constexpr int kComponentBlue = -3;

enum class PluginKind : int { ColourSpace = 0, Quantizer = 1, FileFormat = 2, Viewer = 3, Processor = 4 };

enum class BoundaryMode : int { Mirror = 0, Periodic = 1, ExtendedEdge = 2, Constant = 3 };

enum ProgressMode : int { kProgressBegin = 0, kProgressStep = 1, kProgressEnd = 2 };

enum ImageChangeMode : int { kSameSize = 0, kSizeMayChange = 1 };

enum ResourceType : int { kResourceIcon = 1, kResourceHtml = 2 };

// Indices of the host services, as a plug-in fetches them with getProc.
enum ServiceIndex : int {
    kHostGetConfig = 0,
    kHostGetDocumentInfo = 1,
    kHostWrapBuffer = 2,
    kHostReleaseWrapper = 3,
    kHostGetImageSize = 4,
    kHostLockMonoRow = 5,
    kHostLockColorRow = 6,
    kHostLockIndexRow = 7,
    kHostLockByteRow = 8,
    kHostUnlockRow = 9,
    kHostResizeImage = 10,
    kHostCopyColorImage = 11,
    kHostCopyMonoImage = 12,
    kHostExtractComponent = 13,
    kHostStoreComponent = 14,
    kHostGetPixel = 16,
    kHostReadSetting = 17,
    kHostWriteSetting = 18,
    kHostProgress = 19,
    kHostEnumQuantizers = 20,
    kHostExpandPalette = 21,
    kHostQuantize = 22,
    kHostEnumComponents = 24,
    kHostImageChanged = 25,
    kHostRequestViewerUpdate = 26,
    kHostChooseColor = 27,
    kServiceCount = 32,  // 15, 23 and 28 to 31 exist in the table but are never called
};

// The four callbacks through which the host reaches a plug-in's buffer.
using GetBufferSizeFn = int (*)(void* buffer, int* width, int* height);
using GetRowAddressFn = void* (*)(void* buffer, int row);
using ReleaseRowFn = void (*)(void* buffer, int row);
using ResizeBufferFn = int (*)(void* buffer, int width, int height);

// Host services.  Each returns non-zero for success.
using GetProcFn = void* (*)(int index);
using HostGetConfigFn = int (*)(int* levels, char* text1, char* folder);
using HostGetDocumentInfoFn = int (*)(int viewerId, char* name, int* date, int* time, long* size,
                                      int* reserved);
using HostWrapBufferFn = int (*)(void* buffer, GetBufferSizeFn, GetRowAddressFn, ReleaseRowFn, ResizeBufferFn,
                                 ImageHandle* out);
using HostReleaseWrapperFn = int (*)(ImageHandle image);
using HostGetImageSizeFn = int (*)(ImageHandle image, int* width, int* height);
using HostLockMonoRowFn = int (*)(ImageHandle image, int row, Sample** out);
using HostLockColorRowFn = int (*)(ImageHandle image, int row, Sample** out);
using HostLockIndexRowFn = int (*)(ImageHandle image, int row, std::uint8_t** out);
using HostLockByteRowFn = int (*)(ImageHandle image, int row, std::uint8_t** out);
using HostUnlockRowFn = int (*)(ImageHandle image, int row);
using HostResizeImageFn = int (*)(ImageHandle image, int width, int height);
using HostCopyImageFn = int (*)(ImageHandle source, int reserved, ImageHandle destination);
using HostComponentFn = int (*)(int componentId, ImageHandle image, int reserved, ImageHandle mono);
using HostGetPixelFn = int (*)(ImageHandle image, int y, int x, int boundaryMode, Sample constant,
                               Sample* out);
using HostReadSettingFn = int (*)(HostCookie cookie, const char* key, const char* defaultValue, char* value);
using HostWriteSettingFn = int (*)(HostCookie cookie, const char* key, const char* value);
using HostProgressFn = int (*)(HostCookie cookie, int mode, int count, const char* caption, const char* text);
using HostEnumQuantizersFn = int (*)(HostCookie cookie, int begin, int* countOrId, char* name);
using HostExpandPaletteFn = int (*)(int count, const PaletteEntry* palette, ImageHandle index,
                                    ImageHandle colour);
using HostQuantizeFn = int (*)(int quantizerId, ImageHandle colour, int colourCount, PaletteEntry* palette,
                               ImageHandle index);
using HostEnumComponentsFn = int (*)(HostCookie cookie, int begin, int* countOrId, char* name, Sample* tint,
                                     int* selected);
using HostImageChangedFn = int (*)(int mode, int colourChanged, int alphaChanged, ImageHandle colour,
                                   ImageHandle alpha);
using HostRequestViewerUpdateFn = int (*)(HostCookie cookie, int viewerId);
using HostChooseColorFn = int (*)(HWND owner, Sample* rgb);

// Exports common to every plug-in.
using DllInitFn = int (*)(HostCookie cookie, GetProcFn getProc, char* displayName, int* initOut1,
                          int* initOut2, int* kind, int* aboutPageId, int* initOut5, int* initOut6);
using DllDeinitFn = int (*)();
using DllGetLastMessageFn = int (*)(int* severity, char* text);
using DllEditDefaultPropsFn = int (*)(HWND parent);

// Image processors.
using DllImageProcessorInfoFn = int (*)(int* iconGroupId, int* flag1, int* flag2, int* flag3, int* flag4,
                                        int* flag5, int* flag6, int* flag7);
using DllImageProcessFn = int (*)(HWND parent, int keepDialog, int doColour, int doAlpha,
                                  ImageHandle srcColour, ImageHandle srcAlpha, int reserved,
                                  int* colourModified, int* alphaModified, ImageHandle dstColour,
                                  ImageHandle dstAlpha, void** dialogOut);
using DllImageProcessNextFn = int (*)(int finish, void* keptDialog, int doColour, int doAlpha,
                                      ImageHandle srcColour, ImageHandle srcAlpha, int reserved1,
                                      int reserved2, ImageHandle dstColour, ImageHandle dstAlpha);

// File formats.
using DllFileFormatInfoFn = int (*)(std::uint8_t* formatId, char* defaultExt, char* extList, int* iconGroupId,
                                    int* flag1, int* flag2, int* flag3, int* flag4, int* flag5, int* flag6,
                                    int* flag7, int* flag8);
using DllCreateImageDocFn = int (*)(HWND parent, int noDialog, int* docOut);
using DllDestroyImageDocFn = int (*)(int doc);
using DllGetNumImagesFn = int (*)(int doc, int* count);
using DllSetNumImagesFn = int (*)(int doc, int count);
using DllGetImageInfoFn = int (*)(int doc, int index, int* width, int* height, int* isGray, int* hasAlpha);
using DllGetImageDataFn = int (*)(int doc, int index, ImageHandle gray, ImageHandle colour,
                                  ImageHandle alpha);
using DllRelaxImageDataFn = int (*)(int doc, int index);
using DllEditImagePropsFn = int (*)(HWND parent, int doc, int index);
using DllPutImageFn = int (*)(int doc, int index, int width, int height, int isGray, int hasAlpha,
                              ImageHandle gray, ImageHandle colour, ImageHandle alpha);
using DllIdentifyImageFileFn = int (*)(const char* path);
using DllLoadImageFileFn = int (*)(int doc, const char* path);
using DllPreSaveImageFileFn = int (*)(HWND parent, int doc, int repeat);
using DllSaveImageFileFn = int (*)(int doc, const char* path);

// Viewers.
enum class ViewerOutputKind : int { Image = 0, Html = 1 };
using DllViewerInfoFn = int (*)(int* iconGroupId1, int* iconGroupId2, int* outputKind);
using DllCreateViewerInstanceFn = int (*)(HWND hostWindow, int instanceId);
using DllDestroyViewerInstanceFn = int (*)(int instanceId);
using DllFocusViewerInstanceFn = int (*)(int instanceId, int show);
using DllUpdateViewerInstanceFn = int (*)(int instanceId, int reserved, ImageHandle colourImage,
                                          ImageHandle monoImage, int monoComponentId, ImageHandle output);

// Colour quantizers.
using DllColorQuantizeFn = int (*)(ImageHandle colourPlane, unsigned colourCount, PaletteEntry* palette,
                                   ImageHandle indexPlane);

// Colour spaces.  A pixel and a component triple are three samples each.
using DllColorSpaceInfoFn = int (*)(char* name1, char* name2, char* name3, Sample* tint1, Sample* tint2,
                                    Sample* tint3);
using DllRgbToSpaceFn = int (*)(int count, const Sample* rgb, Sample* out);
using DllSpaceToRgbFn = int (*)(int count, const Sample* in, Sample* rgb);
using DllRgbToComponentFn = int (*)(int component, int count, const Sample* rgb, Sample* out);
using DllComponentToRgbFn = int (*)(int component, int invert, int tinted, int count, const Sample* values,
                                    Sample* rgb);

// The resource lookup that every plug-in exports: an SVG icon or an HTML page
// compiled into the library, or null.
using FindResourceFn = const void* (*)(int type, int id, std::size_t* size);

}  // namespace qorv
