/*
 * Checks lookups in the process-wide ResourceRegistry after registerTestResources has filled it.
 * Type and name match regardless of case, numbered lookups work, and one file entered under two
 * keys shares a single copy of its bytes.
 */
#include "VQ/GP/ResourceRegistry.h"

#include <gtest/gtest.h>

#include <string>

void registerTestResources();

namespace VQ::GP {
namespace {

// Copies the bytes into a std::string so they can be compared with literal text.
std::string text(ResourceRegistry::tBytes bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(ResourceRegistry, FindsGeneratedEntriesByNameAndIdWithoutRegardToCase)
{
    // Both tests call this on the same instance, so registering a second time must leave lookups
    // intact.
    registerTestResources();
    auto& registry = ResourceRegistry::instance();
    const auto byName = registry.find("stylesheet", "SAMPLE.TXT");
    ASSERT_TRUE(byName);
    EXPECT_EQ(text(*byName), "Label { color: #FF0000; }\n");
    const auto byId = registry.find("ttfd", 1u);
    ASSERT_TRUE(byId);
    // One file entered under two keys is stored once.
    EXPECT_EQ(byId->data(), registry.find("TTFD", "sample.ttf")->data());
}

TEST(ResourceRegistry, MissingTypeNameOrIdFindsNothing)
{
    registerTestResources();
    auto& registry = ResourceRegistry::instance();
    EXPECT_FALSE(registry.find("PICTURE", "Sample.txt"));
    EXPECT_FALSE(registry.find("STYLESHEET", ""));
    EXPECT_FALSE(registry.find("TTFD", 2u));
    // A name of 100000 characters just finds nothing.
    EXPECT_FALSE(registry.find("STYLESHEET", std::string(100000, 'x')));
}

} // namespace
} // namespace VQ::GP
