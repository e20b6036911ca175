// SPDX-License-Identifier: MIT
#include "ui/locale_separators.h"

namespace chaosplane {

ReadoutSeparators LocaleSeparators(const QLocale& locale) {
  // The C locale returns ReadoutSeparators as default-constructed; any other locale supplies its
  // own group separator and decimal point, each as std::string.
  if (locale.language() == QLocale::C) {
    return {};
  }
  return {locale.groupSeparator().toStdString(), locale.decimalPoint().toStdString()};
}

}  // namespace chaosplane
