// The calling library's own resources: SVG icons and HTML pages compiled into
// each plug-in by qorv_add_resources.  The platform is a static library linked
// into every plug-in, so the lookup below resolves to the table of the
// library that makes the call, never to another plug-in's.
#pragma once

#include <qorv/abi.h>

#include <QByteArray>
#include <QIcon>
#include <QSize>

#include <cstddef>

extern "C" const void* qorvFindResource(int type, int id, std::size_t* size);

namespace qorv {

// The resource's bytes (not copied), or an empty array when it is absent.
QByteArray ResourceBytes(int type, int id, FindResourceFn find = qorvFindResource);

// An icon drawn from an SVG resource at whatever size and device pixel ratio
// it is shown, so that it stays sharp at any scale; the disabled mode draws
// it grey.  Null when the resource is absent or is no SVG drawing.
QIcon LoadSvgIcon(int id, FindResourceFn find = qorvFindResource);

// The size an icon was drawn for (an SVG icon's own width and height), or an
// empty size for a null icon.
QSize IconSize(const QIcon& icon);

}  // namespace qorv
