/*
 * Finds pictures, stylesheets and fonts either in a "skin" folder or among the program's embedded
 * resources, and caches fonts and pictures by request. The source is chosen once, on the first
 * stream request, so skin use must be allowed before then. Stylesheets are parsed and built into
 * the first style set. The constructor always creates that set from the default stylesheet.
 * initWidgetLibrary creates one process-wide instance, and currentStyleSet and defaultFont fall
 * back to private objects while that instance is absent.
 */
#include "VQ/VWL/Resource/ManagerContainer.h"

#include "VQ/VWL/Style/StyleErrorListeners.h"
#include "VQ/VWL/Style/StyleParser2.h"

#include "VQ/GP/FileStream.h"
#include "VQ/GP/ResourceStream.h"
#include "VQ/UIA/Font/Font.h"
#include "VQ/UIA/Picture/Picture.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>

namespace VQ::VWL {

namespace fs = std::filesystem;

namespace {

// Gives, for each resource kind, the subfolder searched under the skin and the embedded resource
// type. The table is indexed by the kind number, which validKind keeps within its three entries.
struct tKindInfo {
    const char* folder;
    const char* resourceType;
};

// Embedded types match without regard to case, so "TTFd" finds "TTFD".
constexpr tKindInfo kKinds[] = {{"pictures", "PICTURE"}, {"stylesheets", "STYLESHEET"}, {"fonts", "TTFd"}};

// This is the instance that instance() returns; it is null before initWidgetLibrary and after
// exitWidgetLibrary.
std::unique_ptr<ManagerContainer> g_manager;
std::atomic<bool> g_skinAllowed{false};

bool validKind(int kind) { return kind >= 0 && kind < int(std::size(kKinds)); }

// A relative name inside the kind's folder; empty when it would leave it.
fs::path containedName(std::string_view name)
{
    // Backslashes count as separators, so "a\\..\\b" becomes "a/../b" and is refused for its "..".
    // A name starting with "/" is refused too, while "icons/ok.png" is kept.
    std::string copy(name);
    std::replace(copy.begin(), copy.end(), '\\', '/');
    if (copy.empty() || copy.front() == '/')
        return {};
    fs::path path(copy);
    for (const auto& part : path)
        if (part == "..")
            return {};
    return path;
}

fs::path programFolder()
{
    std::error_code error;
    // The executable's own path is read from the Linux /proc link. On failure the result is an
    // empty path, which decideSourceMode skips.
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : exe.parent_path();
}

} // namespace

ManagerContainer::ManagerContainer()
{
    auto first = std::make_shared<StyleSet>(std::string());
    StyleParser2 parser;
    parser.processString(kDefaultStylesheet);
    first->build(parser.rules(), [this](const FontDescription& d) { return getFont(d); });
    m_styleSets.push_back(std::move(first));
}

ManagerContainer::~ManagerContainer() = default;

ManagerContainer* ManagerContainer::instance() { return g_manager.get(); }

void ManagerContainer::setSkinFolderAllowed(bool allowed) { g_skinAllowed = allowed; }
bool ManagerContainer::skinFolderAllowed() { return g_skinAllowed; }

void ManagerContainer::decideSourceMode()
{
    // Once a mode is set, later calls to setSkinFolderAllowed no longer change it.
    if (m_sourceMode != SourceUndecided)
        return;
    if (!g_skinAllowed) {
        m_sourceMode = SourceEmbedded;
        return;
    }
    std::error_code error;
    // The program's folder is searched before the current directory. A failing current_path yields
    // an empty path, which is skipped.
    for (const fs::path& base : {programFolder(), fs::current_path(error)}) {
        if (base.empty())
            continue;
        const fs::path candidate = base / "skin";
        if (fs::is_directory(candidate, error)) {
            m_skinFolder = candidate;
            m_sourceMode = SourceSkin;
            return;
        }
    }
    m_sourceMode = SourceEmbedded;
    // This records that skins were allowed but no folder was found; resources then come only from
    // the embedded set.
    m_skinNotFound = true;
}

std::shared_ptr<GP::Stream> ManagerContainer::openSkinFile(std::string_view name, int kind, fs::path& tried)
{
    const fs::path relative = containedName(name);
    // tried first gets the raw name, so a name refused by containedName still appears in the
    // missing-resource message.
    tried = m_skinFolder / kKinds[kind].folder / fs::path(std::string(name));
    if (relative.empty())
        return nullptr;
    tried = m_skinFolder / kKinds[kind].folder / relative;
    std::error_code error;
    // Only regular files: a FIFO or device would block the user-interface thread.
    if (!fs::is_regular_file(tried, error))
        return nullptr;
    auto stream = std::make_shared<GP::FileStream>();
    if (!stream->open(tried))
        return nullptr;
    return stream;
}

std::shared_ptr<GP::Stream> ManagerContainer::getResourceStream(std::string_view name, int kind, bool reportMissing)
{
    // This bound check comes before any kKinds index.
    if (!validKind(kind))
        return nullptr;
    decideSourceMode();
    if (m_sourceMode != SourceSkin)
        return getStreamFromGPResources(name, kind, reportMissing);
    fs::path tried;
    if (auto stream = openSkinFile(name, kind, tried))
        return stream;
    // A skin need not carry everything: what it lacks comes from the program.
    if (auto stream = getStreamFromGPResources(name, kind, false))
        return stream;
    if (reportMissing)
        StyleErrorListeners::notify(
            fmt::format("VWL::ManagerContainer::getResourceStream - can't find resource: {0}", tried.string()));
    return nullptr;
}

std::shared_ptr<GP::Stream> ManagerContainer::getStreamFromGPResources(std::string_view name, int kind,
                                                                       bool reportMissing)
{
    if (!validKind(kind))
        return nullptr;
    // Embedded names keep "/" as their separator; "\\" separates too.
    std::string key(name);
    std::replace(key.begin(), key.end(), '\\', '/');
    auto stream = std::make_shared<GP::ResourceStream>();
    // The lookup matches the key against the embedded type of the requested kind.
    if (stream->open(key, kKinds[kind].resourceType))
        return stream;
    if (reportMissing)
        StyleErrorListeners::notify(
            fmt::format("VWL::ManagerContainer::getStreamFromGPResources - can't load linked resource {}", name));
    return nullptr;
}

std::shared_ptr<GP::Stream> ManagerContainer::getStylesheetStream(const std::string& name)
{
    return getResourceStream(name, KindStylesheets, true);
}

bool ManagerContainer::selectStylesheet(const std::string& name)
{
    // Asking for the current name again returns true without reading or rebuilding anything.
    if (name == m_selectedStylesheet)
        return true;
    m_selectedStylesheet = name;
    return loadStylesheet(getResourceStream(name, KindStylesheets, true), name);
}

bool ManagerContainer::selectProgramStylesheet(const std::string& name)
{
    // This always reloads from the embedded set, bypassing any skin. It also records the name, so
    // a later selectStylesheet with that name is a no-op.
    m_selectedStylesheet = name;
    return loadStylesheet(getStreamFromGPResources(name, KindStylesheets, true), name);
}

bool ManagerContainer::loadStylesheet(const std::shared_ptr<GP::Stream>& stream, const std::string& name)
{
    // If the stream is missing or fails to parse, build is not called and the set keeps its
    // previous rules.
    bool loaded = false;
    if (stream) {
        StyleParser2 parser(this);
        if (parser.processStream(*stream, name)) {
            firstStyleSet().build(parser.rules(), [this](const FontDescription& d) { return getFont(d); });
            loaded = true;
        }
    }
    // Caches are cleared whether or not the load succeeded.
    firstStyleSet().clearCaches();
    return loaded;
}

std::shared_ptr<UIA::Font> ManagerContainer::getFont(const FontDescription& description)
{
    // The cache is keyed by the unclamped description. Fallback fonts are cached too, so a missing
    // font file is reported only once.
    auto it = m_fonts.find(description);
    if (it != m_fonts.end())
        return it->second;
    std::shared_ptr<UIA::Font> font;
    // Sizes are clamped to 1..1000, e.g. 0 becomes 1 and 5000 becomes 1000.
    const float size = float(std::clamp(description.size, 1, 1000));
    // A resource id or the family-name flag builds the font without opening any file.
    if (description.resourceId != 0 || (description.flags & UIA::Font::FlagNamedByFamily)) {
        font = std::make_shared<UIA::Font>(description.resourceId, size, description.flags);
    } else if (auto stream = getResourceStream(description.name, KindFonts, true)) {
        font = std::make_shared<UIA::Font>(description.name, *stream, size, description.flags);
    } else {
        // When no stream is found, the font is made from resource id 0 with the same size and
        // flags.
        font = std::make_shared<UIA::Font>(0, size, description.flags);
    }
    m_fonts.emplace(description, font);
    return font;
}

std::string ManagerContainer::highResolutionName(const std::string& name)
{
    const auto slash = name.find_last_of("/\\");
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name + "@2x";
    return name.substr(0, dot) + "@2x" + name.substr(dot);
}

std::shared_ptr<UIA::Picture> ManagerContainer::getPicture(const std::string& name, const PictureRequest& request,
                                                           float scale)
{
    // A zero, negative, NaN or infinite scale becomes 1; NaN fails the "> 0" test.
    if (!(scale > 0.0f) || !std::isfinite(scale))
        scale = 1.0f;
    // Every scale other than 1, for example 1.5, asks for the "@2x" name.
    const std::string resourceName = scale == 1.0f ? name : highResolutionName(name);
    const auto key = std::make_tuple(resourceName, request, scale);
    auto it = m_pictures.find(key);
    if (it != m_pictures.end())
        return it->second;
    std::shared_ptr<UIA::Picture> picture;
    // A missing file is reported only at scale 1.
    if (auto stream = getResourceStream(resourceName, KindPictures, scale == 1.0f)) {
        picture = std::make_shared<UIA::Picture>();
        if (!picture->load(*stream, true) || picture->width() <= 0 || picture->height() <= 0) {
            picture.reset();
            StyleErrorListeners::notify(
                fmt::format("VWL::ManagerContainer::getPicture - can't decode picture: {0}", resourceName));
        } else {
            auto scaled = [scale](std::int32_t v) {
                // The product is capped at 1e9 before rounding, so the result fits in 32 bits;
                // margin 3 at scale 2 gives 6.
                return std::int32_t(std::lround(std::min<double>(double(v) * scale, 1e9)));
            };
            // The frame count is applied only when the request gives a positive one. Example:
            // height 100 and 4 frames give a frameHeight of 25, so a top margin of 30 is cut to
            // 25.
            const std::int32_t frames = std::clamp(request.frameCount, 1, picture->height());
            if (request.frameCount > 0)
                picture->setFrameCount(frames);
            const std::int32_t frameHeight = picture->height() / std::max(1, picture->frameCount());
            picture->setTopBottomSlicing(request.topBottomSlicing);
            picture->setLeftRightSlicing(request.leftRightSlicing);
            // Borders wider than the picture would slice outside it.
            picture->setMarginTop(std::clamp(scaled(request.marginTop), 0, frameHeight));
            picture->setMarginBottom(std::clamp(scaled(request.marginBottom), 0, frameHeight));
            picture->setMarginLeft(std::clamp(scaled(request.marginLeft), 0, picture->width()));
            picture->setMarginRight(std::clamp(scaled(request.marginRight), 0, picture->width()));
            picture->analyseSlices();
        }
    }
    // A failed load is stored as null, so the same request is not retried.
    m_pictures.emplace(key, picture);
    return picture;
}

// ---------------------------------------------------------------- library

void initWidgetLibrary()
{
    // Names are interned before the new manager builds the default stylesheet. The old manager is
    // destroyed before the new one is constructed.
    internVocabulary();
    g_manager.reset();
    g_manager = std::make_unique<ManagerContainer>();
}

void exitWidgetLibrary() { g_manager.reset(); }

bool widgetLibraryInitialised() { return g_manager != nullptr; }

StyleSet& currentStyleSet()
{
    if (g_manager)
        return g_manager->firstStyleSet();
    // Built once on first use without a manager and never freed; this build call takes no font
    // getter.
    static StyleSet* fallback = [] {
        auto* set = new StyleSet(std::string());
        StyleParser2 parser;
        parser.processString(kDefaultStylesheet);
        set->build(parser.rules());
        return set;
    }();
    return *fallback;
}

std::shared_ptr<UIA::Font> defaultFont()
{
    const FontDescription description = FontDescription::defaults();
    if (g_manager)
        return g_manager->getFont(description);
    // This font is created once and used only while no manager exists.
    static auto font = std::make_shared<UIA::Font>(description.resourceId, float(description.size), description.flags);
    return font;
}

} // namespace VQ::VWL
