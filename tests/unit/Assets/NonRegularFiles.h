#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#endif

// Paths that exist but are not regular files, which a loader must refuse before reading: opening a
// FIFO waits for a writer, and a device may never end.
namespace NonRegularFiles
{
struct Case
{
    const char* name;
    const char* reason; // what the refusal line says
};

inline void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// The kinds this platform can make.
inline std::vector<Case> Cases()
{
    std::vector<Case> cases = {{"directory", "is a directory"}};
#ifndef _WIN32
    cases.push_back({"fifo", "is not a regular file (a FIFO)"});
    cases.push_back({"link_to_dev_zero", "is not a regular file (a device)"});
    cases.push_back({"link_to_dev_null", "is not a regular file (a device)"});
#endif
    return cases;
}

// Makes the kind named at path, replacing what was there.
inline bool Make(const std::string& kind, const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code code;
    fs::remove_all(path, code);
    if (kind == "directory")
        return fs::create_directory(path, code);
#ifndef _WIN32
    if (kind == "fifo")
        return mkfifo(path.c_str(), 0600) == 0;
    if (kind == "link_to_dev_zero" || kind == "link_to_dev_null")
    {
        fs::create_symlink(kind == "link_to_dev_zero" ? "/dev/zero" : "/dev/null", path, code);
        return !code;
    }
#endif
    return false;
}

// Runs load on another thread and waits at most ten seconds. A load blocked in opening a FIFO is
// then let go (a writer opens and closes it), so that a hang fails this test, not the whole run.
// False when the load had not returned; loaded and error are then left alone.
inline bool RunBounded(const std::string& path, std::function<bool(std::string&)> load, bool& loaded,
                       std::string& error)
{
    struct Result
    {
        bool loaded = false;
        std::string error;
    };
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> future = promise->get_future();
    std::thread(
        [promise, load]
        {
            Result result;
            result.loaded = load(result.error);
            promise->set_value(std::move(result));
        })
        .detach();
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    {
#ifndef _WIN32
        // Never blocks: with no reader waiting it fails instead. Closed through stdio, since the
        // Windows SDK has no <unistd.h>.
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (FILE* writer = fd >= 0 ? fdopen(fd, "w") : nullptr)
            std::fclose(writer);
#endif
        (void)path;
        return false;
    }
    Result result = future.get();
    loaded = result.loaded;
    error = std::move(result.error);
    return true;
}
} // namespace NonRegularFiles
