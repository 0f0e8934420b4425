/*
 * Loads stylesheets from a file, a stream or a C string, checks any byte-order mark, and passes
 * the text to the grammar through parseStyleBuffer, which reports back through defineConstant,
 * constantValue, importStylesheet and the error methods. An import reads the named sheet in a
 * nested call on the same parser. For that nested read, m_currentPath and m_encoding are saved and
 * restored around it, and m_depth counts the nesting. m_importGuard holds every sheet name and
 * resolved file key being read or already read, so a sheet that reaches itself is reported rather
 * than read again. Errors go into a per-sheet log with a running count and are also sent to
 * StyleErrorListeners.
 */
#include "VQ/VWL/Style/StyleParser2.h"

#include "VQ/GP/FileStream.h"
#include "VQ/GP/IStorage.h"
#include "VQ/GP/Stream.h"
#include "VQ/VWL/Style/StyleErrorListeners.h"
#include "src/Style/StyleGrammar.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>

namespace VQ::VWL {
namespace {

// Reads the whole stream from its start; false when its length cannot be
// learned or it delivers fewer bytes than it claims.
bool readWhole(GP::Stream& stream, std::string& buffer)
{
    // The stream's own read position is ignored: the storage is sought to its end to learn the
    // length and then back to the start.
    GP::IStorage* storage = stream.storage();
    if (!storage || !storage->isOpen())
        return false;
    storage->seek(0, GP::IStorage::OriginEnd);
    const std::int64_t length = storage->tell();
    // A negative tell means the length is unknown, and lengths above half the size_t range are
    // refused before the resize.
    if (length < 0 || std::uint64_t(length) > std::numeric_limits<std::size_t>::max() / 2)
        return false;
    storage->seek(0, GP::IStorage::OriginStart);
    buffer.resize(std::size_t(length));
    return storage->read(buffer.data(), buffer.size()) == buffer.size();
}

// Turns backslashes into slashes, so that "a\b.css" and "a/b.css" give the same guard entry.
std::string normaliseSeparators(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

} // namespace

// Buffers of three bytes or fewer report no mark. FF FE followed by two zero bytes is taken as
// UTF-32 little-endian with a 4-byte mark, so FF FE 00 00 gives markLength 4, while FF FE 41 00 is
// UTF-16 little-endian with markLength 2.
StyleParser2::eEncoding StyleParser2::detectEncoding(std::string_view buffer, std::size_t& markLength)
{
    markLength = 0;
    if (buffer.size() <= 3)
        return EncodingNone;
    const auto byte = [&buffer](std::size_t i) { return static_cast<unsigned char>(buffer[i]); };
    if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        markLength = 3;
        return EncodingUtf8;
    }
    if (byte(0) == 0xFE && byte(1) == 0xFF) {
        markLength = 2;
        return EncodingUtf16BigEndian;
    }
    if (byte(0) == 0xFF && byte(1) == 0xFE) {
        if (byte(2) != 0 || byte(3) != 0) {
            markLength = 2;
            return EncodingUtf16LittleEndian;
        }
        markLength = 4;
        return EncodingUtf32LittleEndian;
    }
    if (byte(0) == 0 && byte(1) == 0 && byte(2) == 0xFE && byte(3) == 0xFF) {
        markLength = 4;
        return EncodingUtf32BigEndian;
    }
    return EncodingNone;
}

// Makes the absolute, lexically normal, slash-separated form, so "x/../a.css" and "./a.css" share
// one guard key; when absolute() fails, the path as given is normalised instead.
std::string StyleParser2::fileKey(const std::filesystem::path& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return (error ? path : absolute).lexically_normal().generic_string();
}

bool StyleParser2::processFile(const std::filesystem::path& path)
{
    GP::FileStream stream;
    if (!stream.open(path, GP::IStorage::ModeRead))
        return false;
    m_currentPath = path.string();
    // Only a top-level read records itself here; nested reads are recorded by loadImport before
    // they start.
    if (m_depth == 0)
        m_importGuard.insert(fileKey(path));
    std::string buffer;
    if (!readWhole(stream, buffer))
        return false;
    return parseDetected(buffer, m_currentPath);
}

bool StyleParser2::processStream(GP::Stream& stream, const std::string& name)
{
    std::string buffer;
    if (!readWhole(stream, buffer))
        return false;
    // Stream sheets are guarded by their normalised name, since there is no file path to resolve.
    if (m_depth == 0)
        m_importGuard.insert(normaliseSeparators(name));
    return parseDetected(buffer, name);
}

bool StyleParser2::processString(const char* text)
{
    if (!text)
        return false;
    return parseBuffer(std::string_view(text, std::strlen(text)), std::string(kStringSheetName));
}

bool StyleParser2::parseDetected(std::string_view buffer, const std::string& name)
{
    std::size_t markLength = 0;
    m_encoding = detectEncoding(buffer, markLength);
    if (m_encoding != EncodingNone && m_encoding != EncodingUtf8) {
        reportError(name, 0, "Unsupported buffer encoding");
        return false;
    }
    return parseBuffer(buffer.substr(markLength), name);
}

bool StyleParser2::parseBuffer(std::string_view buffer, const std::string& name)
{
    return parseStyleBuffer(*this, buffer, name);
}

void StyleParser2::defineConstant(const std::string& sheet, int line, const std::string& name,
                                  const tPropertyValue& value)
{
    // The first definition wins; a redefinition is logged and leaves the stored value unchanged.
    if (!m_constants.emplace(name, tConstant{value, line}).second)
        reportParserError(sheet, line, "constant already defined");
}

StyleParser2::tPropertyValue StyleParser2::constantValue(const std::string& sheet, int line, const std::string& name)
{
    if (const auto found = m_constants.find(name); found != m_constants.end())
        return found->second.value;
    // After logging, parsing goes on with a unitless integer 0 in place of the missing value.
    reportParserError(sheet, line, "use of undefined constant " + name);
    return tPropertyValue{std::int32_t(0), Property::UnitNone};
}

void StyleParser2::importStylesheet(const std::string& sheet, int line, const std::string& importName)
{
    // A nested read overwrites the current path and encoding, so both are saved here and restored
    // at the end.
    const std::string savedPath = m_currentPath;
    const std::uint32_t savedEncoding = m_encoding;
    m_currentPath = importName;

    const std::string name = normaliseSeparators(importName);
    const std::filesystem::path path(name);
    // The file an import resolves to is guarded too, so that a sheet that
    // reaches itself under another spelling is not read again.
    std::string key;
    // Relative names read through m_source get no file key and are guarded by name alone; without
    // a source, the key is resolved against the importing sheet's directory.
    if (path.is_absolute())
        key = fileKey(path);
    else if (!m_source)
        key = fileKey(std::filesystem::path(savedPath).parent_path() / path);

    if (m_importGuard.contains(name) || (!key.empty() && m_importGuard.contains(key)))
        reportParserError(sheet, line, "recursive import of stylesheet " + name);
    else if (!loadImport(name, key, savedPath))
        reportParserError(sheet, line, "Failed to import stylesheet " + m_currentPath);

    m_currentPath = savedPath;
    m_encoding = savedEncoding;
}

bool StyleParser2::loadImport(const std::string& name, const std::string& key, const std::string& importingPath)
{
    // Past kMaxImportDepth the import simply fails and is logged as a failed import, not as
    // recursion.
    if (m_depth >= kMaxImportDepth)
        return false;
    // Guard entries go in before reading, so a sheet that imports itself while being read is
    // caught. They stay in after a successful load, so that sheet cannot be imported again by this
    // parser.
    m_importGuard.insert(name);
    if (!key.empty())
        m_importGuard.insert(key);

    const std::filesystem::path path(name);
    ++m_depth;
    bool loaded = false;
    if (path.is_absolute()) {
        loaded = processFile(path);
    } else if (m_source) {
        const std::shared_ptr<GP::Stream> stream = m_source->getStylesheetStream(name);
        loaded = stream && processStream(*stream, name);
    } else {
        // m_currentPath is set to the resolved path, so an error in the nested sheet and the
        // failure message in importStylesheet name the resolved file.
        m_currentPath = (std::filesystem::path(importingPath).parent_path() / path).string();
        loaded = processFile(m_currentPath);
    }
    --m_depth;

    // A failed load removes its guard entries, so a later import of the same name is tried again.
    if (!loaded) {
        m_importGuard.erase(name);
        if (!key.empty())
            m_importGuard.erase(key);
    }
    return loaded;
}

void StyleParser2::reportError(const std::string& sheet, int line, const std::string& message)
{
    // Errors are kept per sheet, keyed by line, and every one raises m_errorCount.
    m_errors[sheet].emplace(line, message);
    ++m_errorCount;
    StyleErrorListeners::notify(fmt::format("Stylesheet error: {0}:{1} - {2}", sheet, line, message));
}

void StyleParser2::reportParserError(const std::string& sheet, int line, const std::string& message)
{
    reportError(sheet, line, fmt::format("PARSER ERROR at line {}: {}", line, message));
}

} // namespace VQ::VWL
