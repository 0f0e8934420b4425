/*
 * Keeps one process-wide list of file type names behind a mutex. Each entry pairs a plural label
 * with a singular one. setUpFileTypeNames fills the list and removeFileTypeNames empties it.
 * fileTypeNames returns a copy taken under the lock, so callers never keep a reference into the
 * shared vector.
 */
#include "VQ/GP/FileTypeNames.h"

#include <mutex>

namespace VQ::GP {

namespace {

struct NamesState {
    std::mutex mutex;
    std::vector<FileTypeName> names;
};

NamesState& state()
{
    // A function-local static is built on first use, so every caller reaches the same list and the
    // same mutex.
    static NamesState instance;
    return instance;
}

} // namespace

std::vector<FileTypeName> fileTypeNames()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.names;
}

void setUpFileTypeNames()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Assignment replaces any earlier list, so a second setup call leaves one copy rather than
    // duplicates.
    s.names = {
        {"All Files", "File"},
        {"Directories", "Directory"},
        {"Volumes", "Volume"},
        {"WAV Files", "WAV File"},
        {"AIFF Files", "AIFF File"},
        {"Audio Files", "Audio File"},
        {"MIDI Files", "MIDI File"},
        {"Midi Sequences", "Midi Sequence"},
        {"Picture Files", "Picture File"},
        {"JPEG Files", "JPEG File"},
        {"PNG Files", "PNG File"},
        {"GIF Files", "GIF File"},
        {"Bitmap Files", "Bitmap File"},
        {"XML Files", "XML File"},
        {"True Type Fonts", "True Type Font"},
        {"Dynamic Link Libraries", "Dynamic Link Library"},
        {"Executable Files", "Executable File"},
        {"Sample Files", "Sample File"},
        {"SD2 Files", "SD2 File"},
    };
}

void removeFileTypeNames()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.names.clear();
}

} // namespace VQ::GP
