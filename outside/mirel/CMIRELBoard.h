#pragma once
// The card's shared memory: one file in the user's runtime folder that the card plug-in and the card
// simulator both read and write, and the two request kinds that one side sends the other through the
// request socket beside it (MirelRequest).
//
// The file is "$XDG_RUNTIME_DIR/Vaxo/Mirel_Shared_Mem.tmp" (folder 0700, file 0600), so each user's
// (and each test's) runtime folder holds its own. Reads and writes start at the beginning of the file
// and are bounded by SharedMemoryBytes.
#include <cstddef>
#include <cstdint>
#include <string>

// Request kinds on the request socket: a request is waiting in shared memory (IPC), or acquisition
// data is wanted there (Display).
extern "C" {
extern const uint32_t msgMIREL_IPC;
extern const uint32_t msgMIREL_Display;
}

class CMIRELBoard {
public:
    // The most either side reads or writes.
    static constexpr size_t SharedMemoryBytes = 1u << 20;

    // The shared-memory file's path, its folder made private first; empty when the runtime folder is
    // not set or the folder is not this user's own.
    static std::string SharedMemoryPath();
    // The request socket's path in the same folder (empty as above).
    static std::string RequestSocketPath();

    // Reads the first size bytes of the file into buffer; bytes beyond the file's end read as 0.
    // Non-zero on success; 0 when size exceeds the bound or the file cannot be read.
    static int ReadSharedMemory(const char* path, void* buffer, size_t size);
    // Writes size bytes from buffer at the start of the file (made 0600 when new). Non-zero when
    // every byte was written; 0 when size exceeds the bound or the write fails.
    static int WriteSharedMemory(const char* path, const void* buffer, size_t size);
};
