#pragma once
// The command line of vwl-view:
//   vwl-view [--scale S] [--size WxH] [--dump-layout] [--png FILE] [--window]
//            STYLESHEET TREE
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace VQ::VWL::View {

struct tViewOptions {
    float scale = 1.0f;
    std::int32_t width = 627;
    std::int32_t height = 335;
    bool dumpLayout = false;
    std::string pngFile;
    bool window = false;
    std::string stylesheet;
    std::string treeFile;
};

extern const char* const kUsage;

// Empty, with the reason in error, when the arguments do not fit.
std::optional<tViewOptions> parseViewOptions(const std::vector<std::string>& arguments, std::string& error);

} // namespace VQ::VWL::View
