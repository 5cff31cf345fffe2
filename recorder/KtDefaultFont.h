#pragma once
// The program's default GDI text font: "Arial", 14 pixels high, 6 wide.
// Created on first use and kept for the life of the process (never delete
// it). UI thread only.

#include "Windows.h"

HFONT GetKtDefaultFont();
