// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>
#include <string>

#include "render/image_surface.h"

namespace chaosplane {

inline QString Text(const std::string& text) { return QString::fromStdString(text); }

// A picture is written under a name that ends in ".png", in any case.
inline QString WithPngSuffix(const QString& path) {
  return path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive) ? path
                                                                    : path + QStringLiteral(".png");
}

// The surface's pixels into a 500 x 500 RGB32 image.
void CopyToImage(const ImageSurface& surface, QImage& image);

}  // namespace chaosplane
