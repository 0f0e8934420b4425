/*
 * Writes update events as JSON objects, one per line, and flushes after each so a reader sees it
 * at once. jsonString quotes and escapes every text value that can come from a device or from the
 * caller, while fixed words such as the mode and access are written as they stand.
 */
#include "VQ/MQ4DUO/CLI/UpdateEvents.h"

#include <fmt/format.h>

namespace VQ::MQ4DUO::CLI {

std::string jsonString(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\n':
            quoted += "\\n";
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '\r':
            quoted += "\\r";
            break;
        default:
            // Serial numbers come from the device: control bytes must not break the line.
            if (static_cast<unsigned char>(c) < 0x20)
                quoted += fmt::format("\\u{:04x}", unsigned(static_cast<unsigned char>(c)));
            else
                quoted += c;
        }
    }
    return quoted + "\"";
}

UpdateEvents::UpdateEvents(std::ostream& out)
    : m_out(out)
{
}

void UpdateEvents::device(const tListedDevice& d)
{
    // Doubled braces are fmt's literal braces. Access maps usable to ok, noPermission to
    // no-permission, and any other value to busy.
    m_out << fmt::format(R"({{"event":"device","location":{},"mode":"{}","serial":{},"revision":{},)"
                         R"("update_needed":{},"access":"{}"}})",
                         jsonString(d.location), d.dfuMode ? "dfu" : "normal", jsonString(d.serial),
                         jsonString(d.revision), d.updateNeeded ? "true" : "false",
                         d.access == eDeviceAccess::usable         ? "ok"
                         : d.access == eDeviceAccess::noPermission ? "no-permission"
                                                                   : "busy")
          << "\n"
          << std::flush;
}

void UpdateEvents::phase(std::string_view name, std::string_view serial)
{
    m_out << fmt::format(R"({{"event":"phase","name":{},"serial":{}}})", jsonString(name), jsonString(serial))
          << "\n"
          << std::flush;
}

void UpdateEvents::progress(std::uint32_t blocksSent, bool finalBlockSent, std::string_view serial)
{
    // The block count is written as a bare number and the final flag as a JSON boolean.
    m_out << fmt::format(R"({{"event":"progress","blocks_sent":{},"final_block_sent":{},"serial":{}}})", blocksSent,
                         finalBlockSent ? "true" : "false", jsonString(serial))
          << "\n"
          << std::flush;
}

void UpdateEvents::result(int exitCode, std::string_view end, std::string_view serial, std::string_view revision)
{
    // The exit code is a bare number; end, serial and revision go through jsonString, so an empty
    // serial becomes "".
    m_out << fmt::format(R"({{"event":"result","exit_code":{},"end":{},"serial":{},"revision":{}}})", exitCode,
                         jsonString(end), jsonString(serial), jsonString(revision))
          << "\n"
          << std::flush;
}

} // namespace VQ::MQ4DUO::CLI
