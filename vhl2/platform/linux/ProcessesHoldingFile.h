#pragma once
// Which other processes have a file open, read from /proc: the way to name
// the program that holds a USB device node.
#include <string>
#include <vector>

namespace VQ::VHL2 {

// "name (pid N)" for each other process with path open: the same file, the
// same character device, or a path that ends in path (a test bed that
// redirects device nodes). Processes whose fds we may not read are missed.
std::vector<std::string> processesHoldingFile(const std::string& path);

} // namespace VQ::VHL2
