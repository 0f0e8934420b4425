#pragma once
// Turns a stylesheet, with the stylesheets it imports, into an ordered list of
// rules, a table of constants and a log of errors. One parser object serves
// one load: constants and the import guard are shared by everything it reads.
#include "VQ/VWL/Style/IStylesheetSource.h"
#include "VQ/VWL/Style/PropertyValue.h"
#include "VQ/VWL/Style/StyleRule.h"
#include "VQ/VWL/Style/StyleSelector.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace VQ::GP {
class Stream;
}

namespace VQ::VWL {

class StyleParser2 {
public:
    using tPropertyValue = PropertyValue;
    using tAttrSelector = SimpleSelector::tAttrSelector;
    using tStateSelector = SimpleSelector::tStateSelector;

    struct tConstant {
        tPropertyValue value;
        int line = 0;
        bool operator==(const tConstant&) const = default;
    };

    // Name without the "$".
    using tConstantTable = std::map<std::string, tConstant, std::less<>>;
    // Sheet name -> line -> messages in the order they were reported.
    using tErrorLog = std::map<std::string, std::multimap<int, std::string>, std::less<>>;

    enum eEncoding : std::uint32_t {
        EncodingNone = 0,
        EncodingUtf8 = 1,
        EncodingUtf16BigEndian = 2,
        EncodingUtf16LittleEndian = 3,
        EncodingUtf32BigEndian = 4,
        EncodingUtf32LittleEndian = 5,
    };

    // The sheet name of text handed over as a string.
    static constexpr std::string_view kStringSheetName = "(StyleParser2::processString)";
    // Imports nest at most this deep; a deeper one fails to import.
    static constexpr int kMaxImportDepth = 32;

    // Without a source, relative imports are files beside the importing one.
    explicit StyleParser2(IStylesheetSource* source = nullptr) : m_source(source) {}
    StyleParser2(const StyleParser2&) = delete;
    StyleParser2& operator=(const StyleParser2&) = delete;

    // Each returns true when the whole text was read through; errors that
    // the parser recovered from are in the error log, and the rules around
    // them are kept.
    bool processFile(const std::filesystem::path& path);
    bool processStream(GP::Stream& stream, const std::string& name);
    // NUL-terminated text, parsed as it is (no byte-order mark detection).
    bool processString(const char* text);

    const std::vector<StyleRule>& rules() const { return m_rules; }
    const tConstantTable& constants() const { return m_constants; }
    const tErrorLog& errors() const { return m_errors; }
    std::size_t errorCount() const { return m_errorCount; }
    bool hasErrors() const { return m_errorCount != 0; }

    // The stylesheet path that relative file imports are resolved against.
    const std::string& currentPath() const { return m_currentPath; }
    std::uint32_t encoding() const { return m_encoding; }

    static eEncoding detectEncoding(std::string_view buffer, std::size_t& markLength);

    // Used while a buffer is parsed.
    void appendRule(StyleRule rule) { m_rules.push_back(std::move(rule)); }
    // Keeps the first definition; reports a second one.
    void defineConstant(const std::string& sheet, int line, const std::string& name,
                        const tPropertyValue& value);
    // An undefined constant is reported and reads as int 0 without a unit.
    tPropertyValue constantValue(const std::string& sheet, int line, const std::string& name);
    void importStylesheet(const std::string& sheet, int line, const std::string& importName);
    // Logs the message under the sheet and line and hands it to the listeners.
    void reportError(const std::string& sheet, int line, const std::string& message);
    // The same with "PARSER ERROR at line <line>: " in front.
    void reportParserError(const std::string& sheet, int line, const std::string& message);

private:
    bool parseBuffer(std::string_view buffer, const std::string& name);
    bool parseDetected(std::string_view buffer, const std::string& name);
    bool loadImport(const std::string& name, const std::string& key, const std::string& importingPath);
    static std::string fileKey(const std::filesystem::path& path);

    IStylesheetSource* m_source = nullptr;
    std::vector<StyleRule> m_rules;
    tConstantTable m_constants;
    tErrorLog m_errors;
    std::size_t m_errorCount = 0;
    // Import names and the files they resolved to.
    std::set<std::string, std::less<>> m_importGuard;
    std::string m_currentPath;
    std::uint32_t m_encoding = EncodingNone;
    int m_depth = 0;
};

} // namespace VQ::VWL
