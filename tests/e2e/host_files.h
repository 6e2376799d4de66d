#pragma once
// Files on the host side of an end-to-end run: scratch folders and whole-file reads.

#include <filesystem>
#include <string>

// A fresh folder under the system's temporary folder, removed with all it holds when the
// object goes.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

// The bytes of the file at `path`; empty when it cannot be read.
std::string read_whole_file(const std::filesystem::path& path);
