/*
 * Keeps the application's name in one function-local string, first read from the running
 * executable, which SetApplicationName may then replace.
 */
#include "platform/ApplicationName.h"

#include <filesystem>
#include <system_error>

namespace {

std::string ExecutableBaseName() {
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // When /proc/self/exe cannot be read, a fixed name is used instead.
    return error ? std::string("Sentinex") : exe.stem().string();
}

std::string& Name() {
    static std::string name = ExecutableBaseName();
    return name;
}

}  // namespace

const std::string& ApplicationName() { return Name(); }

void SetApplicationName(std::string name) { Name() = std::move(name); }
