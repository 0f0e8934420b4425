#pragma once

namespace VQ::GP {

// Opens a web address or a file with the desktop's default handler
// (xdg-open, started detached). False for a null text or when the handler
// cannot be started; what the handler later does is not awaited.
bool openDocument(const char* text);

} // namespace VQ::GP
