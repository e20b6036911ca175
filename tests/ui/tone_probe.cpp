// SPDX-License-Identifier: MIT
// Plays the program's end-of-run tone once through the sound server and exits.
#include "ui/pulse_tone.h"

int main() {
  chaosplane::PulseTone tone;
  tone.Play(1000, 50);
  return 0;
}
