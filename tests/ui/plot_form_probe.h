// SPDX-License-Identifier: MIT
#pragma once

#include "ui/plot_form.h"

namespace chaosplane {

// Lets the tests and timings press, drag and read the form's controls as a
// user would; the form keeps them private from everything else.
class PlotFormProbe {
 public:
  static const PlotFormControls& Of(const PlotForm& form) { return form; }
};

// The form's controls.
inline const PlotFormControls& Controls(const PlotForm& form) { return PlotFormProbe::Of(form); }

}  // namespace chaosplane
