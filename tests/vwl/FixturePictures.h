#pragma once
// The picture fixtures of tests/vwl/data/pictures as embedded PICTURE
// resources, under upper-case names (embedded names match without regard to
// case): frames.png (12 x 30, three frames red, green, blue), wide.png
// (40 x 8) with wide@2x.png (80 x 16), plain.png (10 x 6), sub/inner.png;
// and the updater's pictures (updater/, flat colours at the sizes its
// stylesheet is written for) under their own names.
#include "VQ/GP/ResourceRegistry.h"
#include "VQ/MQ4DUO/EmbeddedResources.h"
#include "VQ/VWL/Resource/ManagerContainer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace VQ::VWL::WidgetTest {

inline std::vector<std::uint8_t> readFixture(const std::string& name)
{
    std::ifstream in(std::string(TEST_DATA_DIR) + "/pictures/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Once per process; later calls do nothing.
inline void registerFixturePictures()
{
    static std::vector<std::vector<std::uint8_t>> kept;
    if (!kept.empty())
        return;
    auto add = [](const std::string& file, std::string name) {
        kept.push_back(readFixture(file));
        for (auto& c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        GP::ResourceRegistry::instance().add("PICTURE", name, kept.back().data(), kept.back().size());
    };
    for (const char* name : {"frames.png", "wide.png", "wide@2x.png", "plain.png", "sub/inner.png"})
        add(name, name);
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(TEST_DATA_DIR) / "pictures" / "updater"))
        add("updater/" + entry.path().filename().string(), entry.path().filename().string());
}

// A fresh resource manager per test over the embedded resources and these
// pictures (no skin folder). Tables mix in ::testing::WithParamInterface.
class PictureLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerEmbeddedResources();
        registerFixturePictures();
    }
    void SetUp() override
    {
        ManagerContainer::setSkinFolderAllowed(false);
        initWidgetLibrary();
    }
    void TearDown() override { exitWidgetLibrary(); }
};

} // namespace VQ::VWL::WidgetTest
