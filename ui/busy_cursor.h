// SPDX-License-Identifier: MIT
#pragma once

#include <QGuiApplication>

namespace chaosplane {

// Shows the busy cursor over the program's windows for as long as it lives.
class BusyCursor final {
 public:
  BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace chaosplane
