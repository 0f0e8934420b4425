/*
 * Brings the library up and down, and keeps the process-wide facts the rest of it asks for.
 * Init_GP records the application name, system info and file type names. It then starts
 * notifications, rescans volumes and registers the helper listener. Only after that does it record
 * the main thread and raise the initialised flag. Exit_GP undoes these steps and is also used to
 * back out of a failed Init_GP.
 */
#include "VQ/GP/Init.h"

#include "VQ/GP/DeviceNotification.h"
#include "VQ/GP/DeviceNotificationHelper.h"
#include "VQ/GP/FatalError.h"
#include "VQ/GP/FileTypeNames.h"
#include "VQ/GP/SystemInfo.h"
#include "VQ/GP/Trace.h"
#include "VQ/GP/VolumeInfo.h"

#include <atomic>
#include <cstring>
#include <mutex>

namespace VQ::GP {

namespace {

constexpr std::size_t kNameLimit = 255;

struct InitState {
    std::atomic<bool> initialised{false};
    std::atomic<std::thread::id> mainThread{};
    std::mutex nameMutex;
    std::string name = "Velmora";
    DeviceNotificationHelper helper;
};

InitState& state()
{
    static InitState instance;
    return instance;
}

// At most 255 bytes, never ending inside a UTF-8 character.
std::string cappedName(const char* appName)
{
    if (!appName)
        return {};
    // A worked case: a 300-byte name gives length 256 and keep 255. If byte 255 is a continuation
    // byte (10xxxxxx), keep steps back until it is not, so a two-byte character at bytes 254 and
    // 255 is dropped whole and 254 bytes remain.
    const std::size_t length = strnlen(appName, kNameLimit + 1);
    std::size_t keep = std::min(length, kNameLimit);
    if (keep < length) {
        while (keep > 0 && (static_cast<unsigned char>(appName[keep]) & 0xC0) == 0x80)
            --keep;
    }
    return std::string(appName, keep);
}

} // namespace

bool Init_GP(const char* appName)
{
    auto& s = state();
    // Calling it again without Exit_GP in between is fatal.
    if (s.initialised.load())
        fatalError("Init.cpp", 65);

    {
        std::lock_guard lock(s.nameMutex);
        s.name = cappedName(appName);
    }
    storeSystemInfo(gatherSystemInfo());
    setUpFileTypeNames();
    // Exit_GP clears what was set up so far, and the initialised flag stays false.
    if (!initNotifications()) {
        Exit_GP();
        return false;
    }
    VolumeInfo::instance().rescan();
    addListener(&s.helper);
    // The thread id is stored before the flag, so a caller that sees initialised as true also sees
    // the id. Before that, the id is default-constructed and isMainThread returns false on every
    // thread.
    s.mainThread.store(std::this_thread::get_id());
    s.initialised.store(true);
    return true;
}

void Exit_GP()
{
    auto& s = state();
    removeFileTypeNames();
    removeListener(&s.helper);
    VolumeInfo::instance().clear();
    exitNotifications();
    clearTraceSet();
    s.initialised.store(false);
}

bool initialisedGP()
{
    return state().initialised.load();
}

std::string applicationName()
{
    auto& s = state();
    std::lock_guard lock(s.nameMutex);
    return s.name;
}

std::thread::id mainThreadId()
{
    return state().mainThread.load();
}

bool isMainThread()
{
    return std::this_thread::get_id() == mainThreadId();
}

} // namespace VQ::GP
