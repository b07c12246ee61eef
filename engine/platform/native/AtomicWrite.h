// Durable, atomic replacement of a file: write a temporary file beside it, flush it to disk,
// rename it over the target. Readers see the old content or the new, never a mix. A path that is
// a symbolic link is followed: the temporary file goes beside the link's target, which is
// replaced, and the link stays.
#pragma once

#include <cstddef>
#include <string>

namespace engine::platform {

/// False on any failure (the target is then unchanged); `error` says why.
bool writeFileAtomically(const std::string& path, const void* data, size_t size, std::string& error);

/// Test hook: when set, the write stops after flushing the temporary file and before the rename,
/// as if the process had died there.
void setAtomicWriteCrashBeforeRename(bool crash);

} // namespace engine::platform
