/*
 * Turns a packed device revision into dotted text, gives the newest revision as fixed text, and
 * compares a device's revision with kImageRevision to decide whether an update is due.
 */
#include "VQ/MQ4DUO/RevisionRules.h"

#include <boost/format.hpp>

namespace VQ::MQ4DUO {

namespace {

std::string formatRevision(unsigned major, unsigned minor, unsigned patch)
{
    return (boost::format("%d.%d.%d") % major % minor % patch).str();
}

} // namespace

std::string revisionText(std::uint16_t bcd)
{
    // The high byte is the first number and the two nibbles of the low byte the others: 0x0123
    // gives "1.2.3".
    return formatRevision(bcd >> 8, (bcd >> 4) & 0xF, bcd & 0xF);
}

std::string newestRevisionText()
{
    return formatRevision(0, 2, 9);
}

bool updateNeeded(std::uint16_t bcd)
{
    return bcd < kImageRevision;
}

} // namespace VQ::MQ4DUO
