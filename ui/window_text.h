// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>
#include <string>

#include "render/image_surface.h"

namespace chaosplane {

inline QString Text(const std::string& text) { return QString::fromStdString(text); }

// The name with the suffix appended, unless it ends in it already, in any case.
inline QString WithSuffix(const QString& path, const QString& suffix) {
  return path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix;
}

// A picture is written under a name that ends in ".png".
inline QString WithPngSuffix(const QString& path) {
  return WithSuffix(path, QStringLiteral(".png"));
}

// The surface's pixels into a 500 x 500 RGB32 image.
void CopyToImage(const ImageSurface& surface, QImage& image);

}  // namespace chaosplane
