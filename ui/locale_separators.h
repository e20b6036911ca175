// SPDX-License-Identifier: MIT
#pragma once

#include <QLocale>

#include "ui/readout_format.h"

namespace chaosplane {

// The locale's thousands and decimal separators; "," and "." under the C locale.
ReadoutSeparators LocaleSeparators(const QLocale& locale);

}  // namespace chaosplane
