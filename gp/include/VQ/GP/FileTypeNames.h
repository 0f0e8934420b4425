#pragma once
// The names of the file types offered by file dialogs, each with its singular.
// Set up by Init_GP, removed by Exit_GP.
#include <string>
#include <vector>

namespace VQ::GP {

struct FileTypeName {
    std::string plural;
    std::string singular;

    friend bool operator==(const FileTypeName&, const FileTypeName&) = default;
};

std::vector<FileTypeName> fileTypeNames();

void setUpFileTypeNames();
void removeFileTypeNames();

} // namespace VQ::GP
