// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>

namespace chaosplane {

// Tahoma at 11 pixels: the installed one, else the copy that fonts-wine ships,
// else a plain sans font of the same size.
QFont WindowFont();

}  // namespace chaosplane
