// What tests may set on a machine that a program cannot: kept out of the machine's own interface.
#pragma once

#include "platform/machine.h"

namespace pc {

struct MachineTestAccess {
  // Puts the machine in a video mode without going through a mode switch.
  static void setVideoMode(Machine& m, int mode) { m.videoMode_ = mode; }
  // Whether registering the graphics driver succeeds (as a missing driver file makes it fail).
  static void setDriverRegistrable(Machine& m, bool ok) { m.driverRegistrable_ = ok; }
};

}  // namespace pc
