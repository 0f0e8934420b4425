// The yardstick for the framework window's measurements: the least an SDL2
// program does to show a 627 x 335 picture, with the same software
// presentation. Prints the milliseconds from process start to the first
// presented frame; with --idle SECONDS it then polls every 40 ms, as a bare
// program with a 40 ms timer would, and exits after that long.
#include <SDL.h>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

double msSinceProcessStart()
{
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    const char* cursor = line.c_str() + close + 2;
    unsigned long long startTicks = 0;
    for (int field = 3; field <= 22 && cursor; ++field) {
        if (field == 22)
            startTicks = std::strtoull(cursor, nullptr, 10);
        cursor = std::strchr(cursor, ' ');
        if (cursor)
            ++cursor;
    }
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    return boot.tv_sec * 1000.0 + boot.tv_nsec / 1e6 - startTicks * 1000.0 / sysconf(_SC_CLK_TCK);
}

} // namespace

int main(int argc, char** argv)
{
    const int idleSeconds = argc > 2 && std::strcmp(argv[1], "--idle") == 0 ? std::atoi(argv[2]) : 0;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* window = SDL_CreateWindow("Bare SDL", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 627, 335, 0);
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : nullptr;
    if (!surface)
        return 1;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 40, 80, 160));
    SDL_UpdateWindowSurface(window);
    std::printf("first-frame %.1f\n", msSinceProcessStart());
    std::fflush(stdout);
    const Uint32 end = SDL_GetTicks() + static_cast<Uint32>(idleSeconds) * 1000;
    while (idleSeconds > 0 && SDL_GetTicks() < end) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        SDL_Delay(40);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
