/*
 * ResourceStream opens a registry entry by name or number together with a type. It reads the entry
 * through its own ResourceStorage, which wraps a MemoryStorage over the registry's bytes, the same
 * pointer the registry returns. The inner storage's states show through, and writes are refused. A
 * failed open prints one line to stderr and closes any resource opened before. After that the
 * stream reads zeros and its storage reports position -1.
 */
#include "VQ/GP/MemoryStorage.h"
#include "VQ/GP/ResourceRegistry.h"
#include "VQ/GP/ResourceStream.h"

#include <gtest/gtest.h>

#include <string>

void registerTestResources();

namespace VQ::GP {
namespace {

const std::string SampleText = "Label { color: #FF0000; }\n";

// Like a whole read through stream.storage(): the buffer is sized from the end position and then
// cut to what the read actually returned.
std::string readWhole(Stream& stream)
{
    IStorage& storage = *stream.storage();
    storage.seek(0, IStorage::OriginEnd);
    std::string text(static_cast<std::size_t>(storage.tell()), '\0');
    storage.seek(0, IStorage::OriginStart);
    text.resize(storage.read(text.data(), text.size()));
    return text;
}

TEST(ResourceStream, ReadsANamedResourceInPlace)
{
    registerTestResources();
    ResourceStream stream;
    // storage() already points at the stream's own resource storage before anything is opened.
    EXPECT_EQ(stream.storage(), &stream.resourceStorage());
    ASSERT_TRUE(stream.open("sample.TXT", "Stylesheet"));
    ResourceStorage& storage = stream.resourceStorage();
    EXPECT_TRUE(storage.isOpen());
    EXPECT_EQ(storage.mode(), IStorage::ModeRead);
    EXPECT_EQ(storage.state(), IStorage::StateGood);

    const auto* inner = dynamic_cast<MemoryStorage*>(storage.inner());
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->data(), ResourceRegistry::instance().find("STYLESHEET", "Sample.txt")->data());

    EXPECT_EQ(readWhole(stream), SampleText);
    // The inner storage's state shows through.
    EXPECT_EQ(storage.state(), IStorage::StateEnd);
    // Reading past the end returns 0 and turns End into Failed.
    EXPECT_EQ(stream.readU8(), 0);
    EXPECT_EQ(storage.state(), IStorage::StateFailed);

    // Resources are read-only.
    storage.seek(0, IStorage::OriginStart);
    // The write reports 0 bytes and fails the storage; the later read shows the content unchanged.
    EXPECT_EQ(stream.writeU8('X'), 0u);
    EXPECT_EQ(storage.state(), IStorage::StateFailed);
    storage.seek(0, IStorage::OriginStart);
    EXPECT_EQ(readWhole(stream), SampleText);
}

TEST(ResourceStream, OpensANumberedResource)
{
    registerTestResources();
    ResourceStream stream;
    ASSERT_TRUE(stream.open(1u, "ttfd"));
    EXPECT_EQ(readWhole(stream), SampleText);
}

// numeric chooses open by id or by name; message is the exact stderr text expected.
struct tMissingCase {
    const char* what;
    bool numeric;
    std::string name;
    std::uint32_t id;
    std::string type;
    std::string message;
};

TEST(ResourceStream, MissingResourceIsReportedOnceAndLeavesTheStreamClosed)
{
    registerTestResources();
    const std::string longName(100000, 'x');
    // A name longer than 256 characters is cut to 256 and followed by "..." in the message.
    // Numbered lookups report the type and then the id. A name lookup reports only the name, even
    // when the type is empty.
    const tMissingCase cases[] = {
        {"unknown name", false, "Nope.txt", 0, "STYLESHEET", "cannot resolve resource: Nope.txt\n"},
        {"wrong type", false, "Sample.txt", 0, "PICTURE", "cannot resolve resource: Sample.txt\n"},
        {"empty name", false, "", 0, "STYLESHEET", "cannot resolve resource: \n"},
        {"empty type", false, "Sample.txt", 0, "", "cannot resolve resource: Sample.txt\n"},
        {"absurd name", false, longName, 0, "STYLESHEET",
         "cannot resolve resource: " + longName.substr(0, 256) + "...\n"},
        {"unknown id", true, "", 2, "TTFD", "cannot resolve resource: TTFD 2\n"},
        {"id of other type", true, "", 1, "PICTURE", "cannot resolve resource: PICTURE 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceStream stream;
        // A resource is opened first so the test can see the failed open close it.
        ASSERT_TRUE(stream.open("Sample.txt", "STYLESHEET"));
        testing::internal::CaptureStderr();
        const bool opened = c.numeric ? stream.open(c.id, c.type) : stream.open(c.name, c.type);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        EXPECT_FALSE(opened);
        // The previous resource is gone.
        EXPECT_FALSE(stream.resourceStorage().isOpen());
        EXPECT_EQ(stream.resourceStorage().state(), IStorage::StateClosed);
        // With nothing open, a typed read yields 0.
        EXPECT_EQ(stream.readU32(), 0u);
        EXPECT_EQ(stream.storage()->tell(), -1);
    }
}

} // namespace
} // namespace VQ::GP
