/*
 * Fills a caller's image from a bank's start, throwing when opening or reading fails.
 */
#include "bank_image.h"

#include "errors.h"
#include "posix_file.h"

#include <algorithm>

namespace bank {

// Returns the bytes read, at most ImageSize, so a longer bank gives the same count as one of
// exactly that size.
std::size_t readBankImage(const std::string &path, BankImage &image)
{
    PosixFile file;
    if (const int error = PosixFile::openForReading(path, file))
        throw cannotOpen(path, error);
    std::size_t delivered = 0;
    if (const int error = file.readFully(image, delivered))
        throw cannotRead(path, error);
    std::fill(image.begin() + static_cast<std::ptrdiff_t>(delivered), image.end(), 0);
    return delivered;
}

} // namespace bank
