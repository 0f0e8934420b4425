#pragma once
// The process-wide resource manager: decides once whether pictures,
// stylesheets and fonts come from a "skin" folder or from the embedded
// resources, hands out streams for them, owns the style sets (the first one
// built from the default stylesheet) and caches fonts and pictures.
#include "VQ/VWL/Style/FontDescription.h"
#include "VQ/VWL/Style/IStylesheetSource.h"
#include "VQ/VWL/Style/LazyPicture.h"
#include "VQ/VWL/Style/StyleSet.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace VQ::GP {
class Stream;
}
namespace VQ::UIA {
class Font;
class Picture;
}

namespace VQ::VWL {

class ManagerContainer : public IStylesheetSource {
public:
    enum eKind : int { KindPictures = 0, KindStylesheets = 1, KindFonts = 2 };
    enum eSourceMode : int { SourceUndecided = 0, SourceEmbedded = 1, SourceSkin = 2 };

    ManagerContainer();
    ~ManagerContainer() override;
    ManagerContainer(const ManagerContainer&) = delete;
    ManagerContainer& operator=(const ManagerContainer&) = delete;

    // Null before the library's initialisation and after its exit.
    static ManagerContainer* instance();

    // Empty when the resource does not exist (or is not a regular file).
    std::shared_ptr<GP::Stream> getResourceStream(std::string_view name, int kind, bool reportMissing);
    std::shared_ptr<GP::Stream> getStreamFromGPResources(std::string_view name, int kind, bool reportMissing);
    std::shared_ptr<GP::Stream> getStylesheetStream(const std::string& name) override;

    // Loads the stylesheet into the first style set unless it is the current one.
    bool selectStylesheet(const std::string& name);
    // The same from the program's own resources, whatever a skin folder holds:
    // for a program whose skin's copy does not parse.
    bool selectProgramStylesheet(const std::string& name);
    const std::string& selectedStylesheet() const { return m_selectedStylesheet; }

    std::shared_ptr<UIA::Font> getFont(const FontDescription& description);
    // Empty when the picture cannot be found or decoded.
    std::shared_ptr<UIA::Picture> getPicture(const std::string& name, const PictureRequest& request, float scale);

    StyleSet& firstStyleSet() { return *m_styleSets.front(); }
    const std::vector<std::shared_ptr<StyleSet>>& styleSets() const { return m_styleSets; }

    int sourceMode() const { return m_sourceMode; }
    const std::filesystem::path& skinFolder() const { return m_skinFolder; }
    bool skinNotFound() const { return m_skinNotFound; }

    static void setSkinFolderAllowed(bool allowed);
    static bool skinFolderAllowed();
    // The "@2x" name beside the requested one.
    static std::string highResolutionName(const std::string& name);

private:
    void decideSourceMode();
    bool loadStylesheet(const std::shared_ptr<GP::Stream>& stream, const std::string& name);
    std::shared_ptr<GP::Stream> openSkinFile(std::string_view name, int kind, std::filesystem::path& tried);

    std::vector<std::shared_ptr<StyleSet>> m_styleSets;
    int m_sourceMode = SourceUndecided;
    std::filesystem::path m_skinFolder;
    bool m_skinNotFound = false;
    std::string m_selectedStylesheet;
    std::map<FontDescription, std::shared_ptr<UIA::Font>> m_fonts;
    std::map<std::tuple<std::string, PictureRequest, float>, std::shared_ptr<UIA::Picture>> m_pictures;
};

// Creates the resource manager (replacing a previous one); once per process
// in the program, again in tests.
void initWidgetLibrary();
void exitWidgetLibrary();
bool widgetLibraryInitialised();

// The manager's first style set, or a built-in one holding the default
// stylesheet while there is no manager.
StyleSet& currentStyleSet();
// The font of the default description.
std::shared_ptr<UIA::Font> defaultFont();

} // namespace VQ::VWL
