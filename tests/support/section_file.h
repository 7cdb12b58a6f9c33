// Saved-game sections run against a real file: the writers' bytes come back as a string, and a
// reader runs over given bytes, with what it left unread handed back.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/files.h"
#include "support/temp_folder.h"

// Runs write on a new file at path and returns what it wrote; write must return 1.
std::string WriteSectionFile(const std::string& path,
                             const std::function<int(plat::HANDLE)>& write);
// Writes bytes to path and runs read over them; its result. The bytes read left unread are
// put in *rest when given.
int ReadSectionFile(const std::string& path, const std::string& bytes,
                    const std::function<int(plat::HANDLE)>& read, std::string* rest = nullptr);
