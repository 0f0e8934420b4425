#pragma once
#include <cstdint>
#include <functional>

namespace VQ::UIA {

class AppModule;

class IApplication {
public:
    virtual ~IApplication() = default;
    // The owning module; null on release.
    virtual void attachModule(AppModule* module) = 0;
    // The event loop; returns 0.
    virtual int run() = 0;
    virtual bool init() = 0;
    virtual void shutdown(bool initOk) = 0;
    virtual void quit() = 0;
    // Any thread.
    virtual void post(std::function<void()> work) = 0;
    virtual void setTimerResolution(int ms) = 0;
    virtual int timerResolution() const = 0;
    // Any thread.
    virtual void callAfter(std::uint64_t& id, std::int64_t delayMicroseconds, std::function<void()> call) = 0;
    virtual void cancelCall(std::uint64_t id) = 0;
};

} // namespace VQ::UIA
