// A framework window for the clipboard and drag-and-drop tests. Keys:
//   C puts the text of --text FILE on the clipboard, F the paths of --files
//   FILE (one a line); V writes the clipboard's text to --out FILE, G its
//   file list (one path a line). Each prints one line saying what happened.
// The window's thirds act as a drag source (left: a press and a move drags
// the --text, or with --drag-files the --files), a target that takes drops
// (middle: copy, Shift move, Control link) and one that refuses (right).
// With --window-x X the window is placed there, --title names it.
#include "VQ/GP/Init.h"
#include "VQ/UIA/App/AppModule.h"
#include "VQ/UIA/App/Application.h"
#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/App/Framework.h"
#include "VQ/UIA/Clipboard/Clipboard.h"
#include "VQ/UIA/DragDrop/DirectDataObject.h"
#include "VQ/UIA/DragDrop/DragRecord.h"
#include "VQ/UIA/DragDrop/DropEffect.h"
#include "VQ/UIA/DragDrop/DropSource.h"
#include "VQ/UIA/DragDrop/FileListClipBoardFormat.h"
#include "VQ/UIA/DragDrop/IDragDropDelegate.h"
#include "VQ/UIA/DragDrop/TextClipBoardFormat.h"
#include "VQ/UIA/Picture/Picture.h"
#include "VQ/UIA/Input/InputRecords.h"
#include "VQ/UIA/Window/DeviceContext.h"
#include "VQ/UIA/Window/PixelSource.h"
#include "VQ/UIA/Window/StandaloneWindow.h"
#include "VQ/UIA/Window/WindowLifetime.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace VQ::UIA;

namespace {

// Command-line settings, filled in by main before frameworkMain runs and read later by the key,
// drag and drop handlers.
struct tOptions {
    std::string textFile;
    std::string filesFile;
    std::string outFile;
    bool dragFiles = false;
    int windowX = 0;
    std::string title = "Drag Probe";
};

// A global because onKey, Region::dropped, dragData and ProbeApplication reach it without any
// instance to carry it.
tOptions g_options;

std::string readFile(const std::string& path)
{
    // Read in binary; a file that cannot be opened yields an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(readFile(path));
    // getline strips only the newline: a last line without one is still kept, a trailing newline
    // adds no empty line, and a carriage return stays in the line.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // The temporary stream truncates the file and closes at the end of the statement; a failed
    // write is not reported.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string modifiersText(std::uint32_t modifiers)
{
    char text[16];
    // 0x plus eight hex digits is 10 characters, which fits the 16-byte buffer with its
    // terminator.
    std::snprintf(text, sizeof text, "0x%08x", modifiers);
    return text;
}

// A region of the window as a drop target or drag source.
class Region final : public EventTarget {
public:
    // The name appears in every line this region prints; accepts decides whether a drag query is
    // answered with an effect.
    Region(std::string name, bool accepts) : m_name(std::move(name)), m_accepts(accepts) {}

    // Codes other than the four drag ones return false, meaning not handled here.
    bool handleEvent(int code, void* data) override
    {
        switch (code) {
        case EventCode::kDragQuery:
            return query(*static_cast<tDragRecord*>(data));
        case EventCode::kDrop:
            dropped(*static_cast<tDragRecord*>(data));
            return true;
        case EventCode::kDragLeave:
            m_inside = false;
            std::printf("leave %s\n", m_name.c_str());
            return true;
        case EventCode::kDragEnded:
            // kDragEnded carries an int32 result, printed as it is.
            std::printf("source-result %d\n", *static_cast<std::int32_t*>(data));
            return true;
        default:
            return false;
        }
    }

private:
    bool query(tDragRecord& record)
    {
        // enter is printed once per visit: m_inside stays set until kDragLeave clears it.
        if (!m_inside) {
            m_inside = true;
            std::printf("enter %s mods=%s allowed=%d\n", m_name.c_str(), modifiersText(record.modifiers).c_str(),
                        record.allowedEffects);
        }
        // A refusing region still reports enter, then returns false without setting target or
        // effect.
        if (!m_accepts)
            return false;
        std::int32_t wanted = DropEffect::kCopy;
        // Copy by default; one modifier bit asks for a move and another for a link, and move wins
        // if both are set.
        if (record.modifiers & 0x10000000u)
            wanted = DropEffect::kMove;
        else if (record.modifiers & 0x20000000u)
            wanted = DropEffect::kLink;
        record.target = this;
        // If the source did not allow the wanted effect the query is still taken, with kNone, as
        // for a move when only copy is allowed.
        record.effect = (record.allowedEffects & wanted) ? wanted : DropEffect::kNone;
        return true;
    }

    void dropped(tDragRecord& record)
    {
        IDragDropDelegate& delegate = dragDropDelegate();
        std::string what = "nothing";
        // Text is tried before a file list, so data offering both writes only the text to the
        // output file.
        if (auto text = delegate.text(record)) {
            writeFile(g_options.outFile, *text);
            what = "text " + std::to_string(text->size());
        } else if (auto paths = delegate.fileList(record)) {
            std::string lines;
            for (const std::string& path : *paths)
                lines += path + "\n";
            writeFile(g_options.outFile, lines);
            what = "files " + std::to_string(paths->size());
        }
        std::printf("drop %s effect=%d mods=%s %s\n", m_name.c_str(), record.effect,
                    modifiersText(record.modifiers).c_str(), what.c_str());
    }

    std::string m_name;
    bool m_accepts;
    bool m_inside = false;
};

std::shared_ptr<DataObject> dragData()
{
    // A new data object per drag, so --text or --files is reread every time a drag starts.
    auto data = std::make_shared<VQ::UIA::DETAIL::DirectDataObject>();
    if (g_options.dragFiles) {
        std::vector<std::u16string> paths;
        // Each UTF-8 line goes through TextClipBoardFormat only to get its UTF-16 form for the
        // file list.
        for (const std::string& line : readLines(g_options.filesFile)) {
            auto text = std::make_shared<TextClipBoardFormat>();
            text->setUtf8(line);
            paths.push_back(text->text());
        }
        data->add(std::make_shared<FileListClipBoardFormat>(std::move(paths)));
    } else {
        auto text = std::make_shared<TextClipBoardFormat>();
        text->setUtf8(readFile(g_options.textFile));
        data->add(std::move(text));
    }
    return data;
}

// A round, half-clear badge to drag along.
std::shared_ptr<Picture> dragPicture()
{
    auto picture = std::make_shared<Picture>();
    // A failed resize returns nullptr instead of an empty badge.
    if (!picture->resize(32, 32))
        return nullptr;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int dx = x - 16, dy = y - 16;
            // A disk of radius 14 (14*14 = 196) centred at (16,16) in 0xC0FF8000, whose alpha is
            // 0xC0, and fully transparent outside.
            picture->row(y)[x] = dx * dx + dy * dy < 196 ? 0xC0FF8000u : 0;
        }
    picture->setHasAlpha(true);
    return picture;
}

class ProbeWindow final : public StandaloneWindow {
public:
    ProbeWindow() : m_picture(320, 200)
    {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                m_picture.at(x, y) = 0xFF202830u + std::uint32_t(x / 2);
    }

    bool handleEvent(int code, void* data) override
    {
        switch (code) {
        case EventCode::kWindowCreated:
            // Registers a timer whose ticks only invalidate the window, so it is repainted on each
            // one.
            Application::instance()->timers().addTimer(this, 0, -10);
            return true;
        case EventCode::kTimer:
            invalidate();
            return true;
        case EventCode::kPaint:
            static_cast<DeviceContext*>(data)->drawPicture(m_picture);
            return true;
        case EventCode::kKeyDown:
            // Only the low 16 bits of the key code are compared against the letter keys.
            return onKey(static_cast<tKeyRecord*>(data)->code & 0xFFFF);
        case EventCode::kDragQuery: {
            auto* record = static_cast<tDragRecord*>(data);
            // Drag queries go to the third under the pointer's x: below 100 the source, below 200
            // the taker, else the refuser.
            return regionAt(record->x).sendEvent(code, data);
        }
        case EventCode::kMouseButton: {
            const auto& button = *static_cast<tButtonRecord*>(data);
            // Every button event rewrites m_pressed, so a release or another press disarms a
            // pending drag; only a left press in the left third arms it.
            m_pressed = button.kind == ButtonKind::kPress && button.button == MouseButton::kLeft && button.x < 100;
            m_pressX = button.x;
            m_pressY = button.y;
            return true;
        }
        case EventCode::kMouseDrag: {
            // A press that moves on becomes a drag.
            const auto& position = *static_cast<tPositionRecord*>(data);
            // A Manhattan distance over 4 pixels from the press makes it a drag; m_pressed is
            // cleared first so one press starts at most one drag.
            if (m_pressed && std::abs(position.x - m_pressX) + std::abs(position.y - m_pressY) > 4) {
                m_pressed = false;
                std::printf("drag-start\n");
                // The source region is named as the drag's source, all three effects are allowed,
                // and the badge goes with point {16,16}, its centre.
                m_dropSource.beginDrag(m_source, dragData(),
                                       DropEffect::kCopy | DropEffect::kMove | DropEffect::kLink,
                                       tDragImage{dragPicture(), {16, 16}});
            }
            return true;
        }
        default:
            return StandaloneWindow::handleEvent(code, data);
        }
    }

private:
    // Static: it uses only g_options and the Clipboard calls.
    static bool onKey(int key)
    {
        switch (key) {
        case 'C':
            // Prints 1 or 0 for whether the clipboard took the data.
            std::printf("copied-text %d\n", Clipboard::putText(readFile(g_options.textFile)) ? 1 : 0);
            return true;
        case 'F':
            std::printf("copied-files %d\n", Clipboard::putFileList(readLines(g_options.filesFile)) ? 1 : 0);
            return true;
        case 'V':
            // With no text on the clipboard the output file is left untouched.
            if (auto text = Clipboard::text()) {
                writeFile(g_options.outFile, *text);
                std::printf("pasted-text %zu\n", text->size());
            } else {
                std::printf("pasted-nothing\n");
            }
            return true;
        case 'G':
            if (auto paths = Clipboard::fileList()) {
                std::string lines;
                for (const std::string& path : *paths)
                    lines += path + "\n";
                writeFile(g_options.outFile, lines);
                std::printf("pasted-files %zu\n", paths->size());
            } else {
                std::printf("pasted-nothing\n");
            }
            return true;
        default:
            return false;
        }
    }

    // Splits the 320-pixel width at x 100 and 200; any x below 100, negative too, counts as the
    // source.
    Region& regionAt(int x) { return x < 100 ? m_source : x < 200 ? m_taker : m_refuser; }

    // 320 x 200, the same as the fixed window size set in ProbeApplication::init.
    PixelBuffer m_picture;
    // The source region refuses drops, as the right third does.
    Region m_source{"source", false};
    Region m_taker{"taker", true};
    Region m_refuser{"refuser", false};
    DropSource m_dropSource{0};
    bool m_pressed = false;
    int m_pressX = 0;
    int m_pressY = 0;
};

class ProbeApplication final : public Application {
public:
    // The title option becomes the application name, later also the window title.
    ProbeApplication() { m_name = g_options.title; }

    bool init() override
    {
        // Base initialisation must succeed before a window is created.
        if (!Application::init())
            return false;
        // keepUntilDestroyed takes ownership; the raw pointer is used only for setup here.
        auto* window = keepUntilDestroyed(std::make_unique<ProbeWindow>());
        WindowCreateParams params;
        params.flags = CreateFlag::kSize | CreateFlag::kClientSize | CreateFlag::kTitle | CreateFlag::kPosition;
        params.options = CreateOption::kFixedSize | CreateOption::kAcceptDrops;
        // 320 x 200 placed at x = windowX, y = 0, matching m_picture.
        params.rect = {g_options.windowX, 0, g_options.windowX + 320, 200};
        params.title = m_name;
        if (!window->create(params)) {
            std::printf("create-failed\n");
            return false;
        }
        window->show(true);
        // ready is printed only after create succeeded and show was called.
        std::printf("ready\n");
        return true;
    }
};

class ProbeModule final : public AppModule {
public:
    bool init() override
    {
        // Remembers whether platform init succeeded, so shutdown calls Exit_GP only then.
        m_platformBase = VQ::GP::Init_GP(g_options.title.c_str());
        if (!initFramework())
            return false;
        return setApplication(std::make_unique<ProbeApplication>());
    }

    void shutdown(bool) override
    {
        // Teardown runs in reverse of init: application, framework, then platform.
        releaseApplication();
        exitFramework();
        if (m_platformBase)
            VQ::GP::Exit_GP();
    }

private:
    bool m_platformBase = false;
};

ProbeModule g_module;

} // namespace

int main(int argc, char** argv)
{
    // Line buffering sends each printed line out as soon as its newline is written, even when
    // stdout is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // argv[0] and every argument not taken here are passed on to frameworkMain.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // An option that needs a value but comes last takes none and is passed on with the rest;
        // atoi gives 0 for a non-number.
        if (option == "--text" && i + 1 < argc)
            g_options.textFile = argv[++i];
        else if (option == "--files" && i + 1 < argc)
            g_options.filesFile = argv[++i];
        else if (option == "--out" && i + 1 < argc)
            g_options.outFile = argv[++i];
        else if (option == "--drag-files")
            g_options.dragFiles = true;
        else if (option == "--window-x" && i + 1 < argc)
            g_options.windowX = std::atoi(argv[++i]);
        else if (option == "--title" && i + 1 < argc)
            g_options.title = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    return frameworkMain(static_cast<int>(rest.size()), rest.data());
}
