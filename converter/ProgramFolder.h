#pragma once
#include <string>

// The folder of the running program with a trailing '/', from
// /proc/self/exe; empty when it cannot be read.
std::string GetProgramFolder();
