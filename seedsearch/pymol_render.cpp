/*
 * Runs the first `pymol` on PATH over a script in a child process and checks that the picture came
 * out. The argument and environment arrays are built before fork, because the child may not
 * allocate memory afterwards. The parent reads one pipe carrying both output streams to its end,
 * then collects the exit status and sorts failures by it. A missing PyMOL is a return value, while
 * the other failures are thrown with the output gathered so far.
 */
#include "pymol_render.h"

#include "fatal_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

[[noreturn]] void fail(const std::string& message, const std::string& output) {
    // The end of PyMOL's output says what went wrong; the rest is its echo.
    constexpr std::size_t kShown = 2000;
    // Of 2500 bytes, the last 2000 are shown after "..."; the cut counts bytes, so the first line
    // shown may be partial.
    const std::string tail = output.size() > kShown ? "...\n" + output.substr(output.size() - kShown) : output;
    throw FatalError("seedsearch view: " + message + (tail.empty() ? "" : "; PyMOL said:\n" + tail) + "\n", 1,
                     FatalError::Stream::Err);
}

// The first executable `pymol` in PATH, or empty.
std::string findPymol() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return "";
    const std::string folders = path;
    std::size_t start = 0;
    // The `<=` admits an empty last entry: "/a:" has size 3, and the second round starts at 3 and
    // finds an empty folder.
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        // An empty PATH entry stands for the current folder, by Unix convention.
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/pymol";
        struct stat info;
        // Folders can carry the execute bit too, so access alone would accept a folder named
        // pymol.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return "";
}

// The environment with `folder` first on PATH.
std::vector<std::string> environmentWithPathFirst(const std::string& folder) {
    std::vector<std::string> entries;
    bool hasPath = false;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        if (text.compare(0, 5, "PATH=") == 0) {
            text = "PATH=" + folder + ":" + text.substr(5);
            hasPath = true;
        }
        entries.push_back(text);
    }
    if (!hasPath) entries.push_back("PATH=" + folder);
    return entries;
}

// The result points into `texts`, which must outlive it and stay unchanged; execve finds the end
// of each array by the null pointer.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

RenderOutcome renderPymolScript(const std::string& script, const std::string& picture) {
    const std::string pymol = findPymol();
    if (pymol.empty()) return RenderOutcome::PymolMissing;

    const std::filesystem::path scriptPath(script);
    // A bare file name has an empty parent path, which chdir would refuse.
    const std::string folder = scriptPath.has_parent_path() ? scriptPath.parent_path().string() : ".";
    // "./" keeps a name that starts with '-' from reading as an option.
    std::vector<std::string> argumentTexts = {"pymol", "-cq", "./" + scriptPath.filename().string()};
    std::vector<std::string> environmentTexts =
        environmentWithPathFirst(std::filesystem::path(pymol).parent_path().string());
    std::vector<char*> arguments = pointers(argumentTexts);
    std::vector<char*> environment = pointers(environmentTexts);

    // A picture left from an earlier run would otherwise satisfy the existence check at the end.
    std::remove(picture.c_str());
    int output[2];
    if (pipe(output) != 0) fail(std::string("cannot start PyMOL: ") + std::strerror(errno), "");
    const pid_t child = fork();
    if (child < 0) {
        close(output[0]);
        close(output[1]);
        fail(std::string("cannot start PyMOL: ") + std::strerror(errno), "");
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        close(output[0]);
        close(output[1]);
        const int devNull = open("/dev/null", O_RDONLY);
        // With an empty standard input, PyMOL cannot sit waiting for someone to type.
        if (devNull >= 0) dup2(devNull, STDIN_FILENO);
        // _exit skips the exit handlers and stdio buffers copied from the parent, which exit would
        // run and flush a second time. The parent recognises 126 and 127 below.
        if (chdir(folder.c_str()) != 0) _exit(126);
        execve(pymol.c_str(), arguments.data(), environment.data());
        _exit(127);
    }
    // read reports the end only once every write end is closed, so keeping this one open would
    // make the loop below wait forever.
    close(output[1]);
    std::string said;
    char buffer[4096];
    // The pipe is emptied before waitpid because a child that fills it blocks until someone reads.
    // An interrupted read is retried; other errors end the loop with what has arrived.
    for (;;) {
        const ssize_t n = read(output[0], buffer, sizeof buffer);
        if (n > 0) {
            said.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(output[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 126) fail("cannot enter " + folder + " to run PyMOL", said);
    // A launcher script can also end with 127, but usually after printing a message. A failed
    // execve prints nothing, so 127 with output is left to the general case below.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && said.empty()) fail("cannot run " + pymol, said);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fail(pymol + " -cq " + script + " ended with " +
                 (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                    : "signal " + std::to_string(WTERMSIG(status))),
             said);
    }
    if (!std::filesystem::exists(picture)) fail("PyMOL ran " + script + " but wrote no " + picture, said);
    return RenderOutcome::Rendered;
}
