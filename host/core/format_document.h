// One document inside a format plug-in, named by the handle that the plug-in
// gave out, and destroyed with the object that holds it.  Each call is one
// format export; the results are the plug-in's own (1 done, 0 cancelled or
// failed, -1 error), for the caller to judge.
#pragma once

#include "host/core/plugin_library.h"

#include <qorv/abi.h>

#include <string>

namespace qorv::host {

class FormatDocument {
  public:
    // The plug-in's document of a new handle: dllCreateImageDoc with or
    // without its dialog.  result() tells what the creation returned; the
    // handle is kept (and destroyed later) whatever it returned.
    FormatDocument(PluginLibrary& format, HWND parent, bool noDialog);
    FormatDocument(const FormatDocument&) = delete;
    FormatDocument& operator=(const FormatDocument&) = delete;
    ~FormatDocument();

    // The name of the first format export that the library lacks, or null.
    static const char* MissingExport(const PluginLibrary& format);

    PluginLibrary& format() const { return *format_; }
    int handle() const { return handle_; }
    int createResult() const { return createResult_; }

    int Load(const std::string& path);
    // The count, or -1 when the plug-in refused to say.
    int ImageCount();
    int ImageInfo(int index, int& width, int& height, bool& grey, bool& alpha);
    int ImageData(int index, ImageHandle grey, ImageHandle colour, ImageHandle alpha);
    int Relax(int index);
    int SetImageCount(int count);
    int PutImage(int index, int width, int height, bool grey, bool alpha, ImageHandle greyPlane,
                 ImageHandle colourPlane, ImageHandle alphaPlane);
    int PreSave(HWND parent, bool repeat);
    int Save(const std::string& path);
    int EditImageProps(HWND parent, int index);

  private:
    PluginLibrary* format_;
    int handle_ = 0;
    bool registered_ = false;
    int createResult_ = -1;
};

}  // namespace qorv::host
