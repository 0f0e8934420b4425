// A framework window for the clipboard and drag-and-drop tests. Keys:
//   C puts the text of --text FILE on the clipboard, F the paths of --files
//   FILE (one a line); V writes the clipboard's text to --out FILE, G its
//   file list (one path a line). Each prints one line saying what happened.
// The window keeps counting paint passes, so a test can see that it stays
// alive while a transfer waits.
#include "VQ/GP/Init.h"
#include "VQ/UIA/App/AppModule.h"
#include "VQ/UIA/App/Application.h"
#include "VQ/UIA/App/EventCodes.h"
#include "VQ/UIA/App/Framework.h"
#include "VQ/UIA/Clipboard/Clipboard.h"
#include "VQ/UIA/Input/InputRecords.h"
#include "VQ/UIA/Window/DeviceContext.h"
#include "VQ/UIA/Window/PixelSource.h"
#include "VQ/UIA/Window/StandaloneWindow.h"
#include "VQ/UIA/Window/WindowLifetime.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace VQ::UIA;

namespace {

struct tOptions {
    std::string textFile;
    std::string filesFile;
    std::string outFile;
};

tOptions g_options;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(readFile(path));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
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
            Application::instance()->timers().addTimer(this, 0, -10);
            return true;
        case EventCode::kTimer:
            invalidate();
            return true;
        case EventCode::kPaint:
            static_cast<DeviceContext*>(data)->drawPicture(m_picture);
            return true;
        case EventCode::kKeyDown:
            return onKey(static_cast<tKeyRecord*>(data)->code & 0xFFFF);
        default:
            return StandaloneWindow::handleEvent(code, data);
        }
    }

private:
    static bool onKey(int key)
    {
        switch (key) {
        case 'C':
            std::printf("copied-text %d\n", Clipboard::putText(readFile(g_options.textFile)) ? 1 : 0);
            return true;
        case 'F':
            std::printf("copied-files %d\n", Clipboard::putFileList(readLines(g_options.filesFile)) ? 1 : 0);
            return true;
        case 'V':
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

    PixelBuffer m_picture;
};

class ProbeApplication final : public Application {
public:
    ProbeApplication() { m_name = "Drag Probe"; }

    bool init() override
    {
        if (!Application::init())
            return false;
        auto* window = keepUntilDestroyed(std::make_unique<ProbeWindow>());
        WindowCreateParams params;
        params.flags = CreateFlag::kSize | CreateFlag::kClientSize | CreateFlag::kTitle | CreateFlag::kPosition;
        params.options = CreateOption::kFixedSize | CreateOption::kAcceptDrops;
        params.rect = {0, 0, 320, 200};
        params.title = m_name;
        if (!window->create(params)) {
            std::printf("create-failed\n");
            return false;
        }
        window->show(true);
        std::printf("ready\n");
        return true;
    }
};

class ProbeModule final : public AppModule {
public:
    bool init() override
    {
        m_platformBase = VQ::GP::Init_GP("Drag Probe");
        if (!initFramework())
            return false;
        return setApplication(std::make_unique<ProbeApplication>());
    }

    void shutdown(bool) override
    {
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
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--text" && i + 1 < argc)
            g_options.textFile = argv[++i];
        else if (option == "--files" && i + 1 < argc)
            g_options.filesFile = argv[++i];
        else if (option == "--out" && i + 1 < argc)
            g_options.outFile = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    return frameworkMain(static_cast<int>(rest.size()), rest.data());
}
