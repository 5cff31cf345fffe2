/*
 * Reads a text file line by line in order; a failed open ends the loop at its first read.
 */
#include "FileLines.h"

#include <fstream>

namespace testsupport {

std::vector<std::string> FileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        if (!l.empty()) out.push_back(l);
    return out;
}

}  // namespace testsupport
