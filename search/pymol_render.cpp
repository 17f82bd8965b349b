/*
 * Runs PyMOL as a child process to turn a generated script into a picture. PATH is searched first,
 * and without a pymol there the work ends before any file is created. Otherwise script and picture
 * get matching temporary names in one folder, the child runs there with its output sent into a
 * pipe, and the parent reads that pipe to its end before collecting the exit status. Failures
 * throw with the tail of that output; on success the picture is handed over to the caller.
 */
#include "pymol_render.h"

#include "fatal_error.h"
#include "replace_file.h"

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

namespace seedtools {

namespace {

[[noreturn]] void fail(const std::string& message, const std::string& output) {
    // The end of PyMOL's output says what went wrong; the rest is its echo.
    constexpr std::size_t kShown = 2000;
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
    // The bound is inclusive so that an empty last entry is still tried: for "/usr/bin:" the
    // second pass starts at 9, the string's length, and an empty entry stands for the working
    // folder.
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        const std::string candidate = folder + "/pymol";
        struct stat info;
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

// The pointers lead into `texts`, which must outlive the result and stay unchanged. The closing
// null is how execve finds the end of the list.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// A temporary file that is removed when it goes out of scope.
struct TemporaryFile {
    std::string path;
    // An empty path means there is nothing to remove, which is how a file is released from this
    // guard.
    ~TemporaryFile() {
        if (!path.empty()) std::remove(path.c_str());
    }
};

// A new empty script file in `folder`, named by mkstemps.
std::string createScriptFile(const std::string& folder) {
    // The 4 passed to mkstemps is the length of ".pml", the suffix it leaves alone while filling
    // in the X's.
    std::string pattern = (folder.empty() ? std::string(".") : folder) + "/.seedsearch-view-XXXXXX.pml";
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0) fail("cannot create a temporary script in " + pattern.substr(0, pattern.rfind('/')) + ": " +
                     std::strerror(errno), "");
    close(fd);
    return pattern;
}

}  // namespace

std::string renderPymolPicture(const std::string& folder, const PymolScriptWriter& writeScript) {
    const std::string pymol = findPymol();
    if (pymol.empty()) return "";

    TemporaryFile script{createScriptFile(folder)};
    const std::string scriptName = std::filesystem::path(script.path).filename().string();
    const std::string pictureName = scriptName.substr(0, scriptName.size() - 4) + ".png";
    // Guarded before PyMOL runs, so a partly written picture is also removed when a later step
    // throws.
    TemporaryFile picture{(std::filesystem::path(script.path).parent_path() / pictureName).string()};
    // With no file of this name left, finding one after the run shows that PyMOL wrote it.
    std::remove(picture.path.c_str());
    replaceFile(script.path, "the PyMOL script", [&](std::ostream& out) { writeScript(out, pictureName); });

    const std::string runIn = folder.empty() ? "." : folder;
    // The first text is the child's argv[0]; the script is named relative to the folder the child
    // changes into.
    std::vector<std::string> argumentTexts = {"pymol", "-cq", "./" + scriptName};
    std::vector<std::string> environmentTexts =
        environmentWithPathFirst(std::filesystem::path(pymol).parent_path().string());
    // Both lists are built before the fork, because the child may not allocate memory between fork
    // and execve.
    std::vector<char*> arguments = pointers(argumentTexts);
    std::vector<char*> environment = pointers(environmentTexts);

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
        if (devNull >= 0) dup2(devNull, STDIN_FILENO);
        if (chdir(runIn.c_str()) != 0) _exit(126);
        execve(pymol.c_str(), arguments.data(), environment.data());
        _exit(127);
    }
    // The parent's copy of the write end must go, or the read below would never see the end of the
    // output.
    close(output[1]);
    std::string said;
    char buffer[4096];
    // Read to the end before waiting: a child blocked on a full pipe would never exit, and waitpid
    // would never return. A read interrupted by a signal is tried again.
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
    if (WIFEXITED(status) && WEXITSTATUS(status) == 126) fail("cannot enter " + runIn + " to run PyMOL", said);
    // Status 127 is the child's own sign that execve failed, but a launcher can end with it too;
    // output shows that something did run, and the general message below then applies.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127 && said.empty()) fail("cannot run " + pymol, said);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fail(pymol + " -cq on the view's script ended with " +
                 (WIFEXITED(status) ? "status " + std::to_string(WEXITSTATUS(status))
                                    : "signal " + std::to_string(WTERMSIG(status))),
             said);
    }
    if (!std::filesystem::exists(picture.path)) fail("PyMOL ran the view's script but wrote no picture", said);
    std::string rendered;
    // The swap leaves the guard with an empty path, so its destructor keeps the picture.
    rendered.swap(picture.path);  // the caller's now
    return rendered;
}

}  // namespace seedtools
