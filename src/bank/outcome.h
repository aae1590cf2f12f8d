#pragma once

#include <string>

namespace bank {

// What a command did: the message for the user, and the file it wrote (empty when none).
struct Outcome
{
    std::string message;
    std::string writtenPath;
};

} // namespace bank
