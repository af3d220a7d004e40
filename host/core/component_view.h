// One component of an image shown as display colours: red, green and blue by
// the host, the components of a colour space by that colour space's plug-in,
// each grey, tinted or inverted as the colour spaces render their own.
#pragma once

#include "host/core/host.h"
#include "host/core/image.h"

#include <memory>

namespace qorv::host {

struct ComponentLook {
    bool tinted = false;
    bool inverted = false;
};

// A colour plane of the colour plane's size showing the component.  Null
// when the colour space plug-in lacks its conversion exports.
std::unique_ptr<Plane> RenderComponent(const Component& component, const Plane& colour, ComponentLook look);

}  // namespace qorv::host
