#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The world every fuzz target runs in, made before any product code runs:
// a fresh temporary root (ZOV_ROOT; in /dev/shm where it can) with HOME,
// TMPDIR and XDG_RUNTIME_DIR inside it, the recording fakes first on PATH,
// the offscreen platform, and one application object for the whole process.
// The root is removed at exit.
namespace ZovFuzz {

// OwnApp: the target makes its own application object (the test kit's
// TestHostApp for code that needs the framework's) right after.
enum AppKind { CoreApp, GuiApp, OwnApp };

// Call at the top of LLVMFuzzerInitialize.
void setUpWorld(int *argc, char ***argv, AppKind kind = CoreApp);

// Delivers posted events (deferred deletes included) until none is left.
void drainEvents();

// Writes the input to path whole; false when it could not.
bool writeBytes(const std::string &path, const uint8_t *data, size_t size);

} // namespace ZovFuzz

// A target's check that failed: prints the message and aborts, which
// libFuzzer reports as a crash and keeps the input.
#define ZOV_FUZZ_CHECK(cond, message) \
    do { \
        if (!(cond)) \
            ZovFuzz_fail(__FILE__, __LINE__, #cond, message); \
    } while (0)

[[noreturn]] void ZovFuzz_fail(const char *file, int line, const char *cond, const char *message);
