// What a plug-in tells the frame about itself: the identity that dllInit
// reports and the hooks that the common exports call.  Each plug-in library
// defines the three hook functions declared here.
#pragma once

#include "framework/core/export_frame.h"

#include <span>

namespace qorv {

struct PluginIdentity {
    const char* displayName;
    PluginKind kind;
    int initOut2;
    int aboutPageId;
    int initOut6;
    std::span<const int> services;  // indices fetched by dllInit, in order
    ExceptionText exceptionText = ExceptionText::Own;
};

// Supplied by the plug-in.  DescriptorHook runs first in dllInit and sets up
// any kind-specific descriptors; LifecycleHook runs last in dllInit (true)
// and as the body of dllDeinit (false).
const PluginIdentity& DescriptorHook();
void LifecycleHook(bool starting);
int EditDefaultProps(HWND parent);

// The identity recorded by the last dllInit.
const PluginIdentity* CurrentIdentity();

}  // namespace qorv
