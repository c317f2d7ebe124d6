/*
 * Chains write, rename and clean-up so that the first step to fail decides the result. Each step
 * hands back a Status, and the rename is tried only after a successful write.
 */
#include "output_file.h"

#include <fstream>
#include <system_error>

namespace sim {

std::filesystem::path temporaryPath(const std::filesystem::path& file) {
    return file.string() + ".tmp";
}

Status replaceWithTemporary(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::rename(temporaryPath(file), file, ec);
    if (ec) return Error{file.string(), 0, "cannot be replaced: " + ec.message()};
    return Ok{};
}

Status writeThroughTemporary(const std::filesystem::path& file,
                             const std::function<Status(const std::filesystem::path&)>& write) {
    const std::filesystem::path temp = temporaryPath(file);
    Status written = write(temp);
    if (written) written = replaceWithTemporary(file);
    if (!written) {
        // The removal has its own error code, so failing to delete the temporary never hides the
        // error being returned.
        std::error_code ec;
        std::filesystem::remove(temp, ec);
    }
    return written;
}

Status writeTextFile(const std::filesystem::path& file, const std::string& text) {
    return writeThroughTemporary(file, [&](const std::filesystem::path& temp) -> Status {
        std::ofstream out(temp, std::ios::binary);
        out << text;
        // Flushing first matters: buffered text may fail only when it reaches the disk.
        out.flush();
        if (!out) return Error{temp.string(), 0, "cannot be written; check the folder"};
        return Ok{};
    });
}

}  // namespace sim
