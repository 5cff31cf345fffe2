#pragma once
// Pictures the resources tests register as a program registers its own.

#include "TestPictures.h"

#include <cstdint>

namespace restest {

using testsupport::Disc;

constexpr uint32_t kRed = 0xE02010, kBlue = 0x1030E0, kGreen = 0x20C040;

}  // namespace restest
