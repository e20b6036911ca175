// SPDX-License-Identifier: MIT
#include "ui/window_font.h"

#include <QFontDatabase>
#include <QStringList>

namespace chaosplane {
namespace {

constexpr int kFontPixelSize = 11;
const char* const kTahomaFile = "/usr/share/wine/fonts/tahoma.ttf";

bool HasTahoma() { return QFontDatabase::families().contains(QStringLiteral("Tahoma")); }

// Checks the installed families first, so the file is added only when needed, then checks again,
// so a missing or unreadable file gives false instead of an error.
bool LoadTahoma() {
  if (HasTahoma()) {
    return true;
  }
  QFontDatabase::addApplicationFont(QString::fromLatin1(kTahomaFile));
  return HasTahoma();
}

}  // namespace

QFont WindowFont() {
  QFont font;
  if (LoadTahoma()) {
    font.setFamily(QStringLiteral("Tahoma"));
  } else {
    font.setFamily(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
  }
  // A pixel size, not a point size, keeps the text at 11 pixels whatever the screen's dots per
  // inch.
  font.setPixelSize(kFontPixelSize);
  return font;
}

}  // namespace chaosplane
