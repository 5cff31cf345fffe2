#pragma once
#include <string>
#include <vector>

namespace testsupport {

// The non-empty lines of a text file (a log a helper process appends to);
// none when it cannot be read (yet).
std::vector<std::string> FileLines(const std::string& path);

}  // namespace testsupport
