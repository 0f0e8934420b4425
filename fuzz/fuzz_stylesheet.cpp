// Stylesheets can come from a user's skin folder, so any bytes must be safe
// to parse, as a string or as a stream, imports included; and what comes out
// must keep the parser's promises.
#include "VQ/GP/MemoryStorage.h"
#include "VQ/GP/Stream.h"
#include "VQ/VWL/Style/StyleParser2.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace VQ;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

class BytesStream : public GP::Stream {
public:
    explicit BytesStream(const std::string& bytes) : GP::Stream(&m_storage)
    {
        m_storage.openReadOnly(bytes.data(), bytes.size());
    }

private:
    GP::MemoryStorage m_storage;
};

// Every import name resolves to the input itself, so imports nest and recurse.
class SelfSource : public VWL::IStylesheetSource {
public:
    explicit SelfSource(const std::string& text) : m_text(text) {}
    std::shared_ptr<GP::Stream> getStylesheetStream(const std::string& name) override
    {
        if (name.size() % 3 == 0)
            return {};
        return std::make_shared<BytesStream>(m_text);
    }

private:
    const std::string& m_text;
};

void checkResult(const VWL::StyleParser2& parser)
{
    for (const auto& rule : parser.rules()) {
        require(!rule.selectors.empty());
        require(rule.line >= 1);
        for (const auto& selector : rule.selectors) {
            require(!selector.simpleSelectors.empty());
            require(selector.relations.size() + 1 == selector.simpleSelectors.size());
        }
    }
    std::size_t logged = 0;
    for (const auto& [sheet, lines] : parser.errors())
        logged += lines.size();
    require(logged == parser.errorCount());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        VWL::StyleParser2 parser;
        parser.processString(text.c_str());
        checkResult(parser);
    } else {
        SelfSource source(text);
        VWL::StyleParser2 parser(&source);
        BytesStream stream(text);
        parser.processStream(stream, "fuzz.txt");
        checkResult(parser);
    }
    return 0;
}
