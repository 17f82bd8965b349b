#include "replace_file.h"

#include "fatal_error.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <streambuf>
#include <vector>

namespace seedtools {

namespace {

// A stream buffer over a C file that checks every write. The file itself is
// unbuffered: each full buffer goes straight to the system, so the first
// failing write is seen, with its reason, where it happens.
class CheckedFileBuf : public std::streambuf {
public:
    explicit CheckedFileBuf(std::FILE* file) : file_(file), buffer_(1 << 16) {
        std::setvbuf(file_, nullptr, _IONBF, 0);
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

    // The reason of the first failed write, empty while every write succeeded.
    const std::string& failure() const { return failure_; }

protected:
    int_type overflow(int_type ch) override {
        if (!drain()) return traits_type::eof();
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
        return ch;
    }

    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain() {
        if (!failure_.empty()) return false;
        const auto pending = static_cast<std::size_t>(pptr() - pbase());
        if (pending > 0) {
            errno = 0;
            if (std::fwrite(pbase(), 1, pending, file_) != pending) {
                failure_ = errno != 0 ? std::strerror(errno) : "short write";
                return false;
            }
        }
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        return true;
    }

    std::FILE* file_;
    std::vector<char> buffer_;
    std::string failure_;
};

FatalError failed(const std::string& verb, const std::string& what, const std::string& path,
                  const std::string& reason) {
    return FatalError("Cannot " + verb + " " + what + " " + path + ": " + reason + "\n", 1);
}

// A new file next to `path`, opened for writing and created by this call
// ("x": never one that exists, so two runs writing the same name each get
// their own, and one a killed run left behind is passed over). Its name is
// returned in `tmpPath`.
std::FILE* createTemporary(const std::string& path, const std::string& what, std::string& tmpPath) {
    for (int attempt = 0;; ++attempt) {
        tmpPath = path + ".part" + std::to_string(attempt);
        errno = 0;
        if (std::FILE* file = std::fopen(tmpPath.c_str(), "wx")) return file;
        if (errno != EEXIST || attempt == 999) {
            throw failed("create", what, path, errno != 0 ? std::strerror(errno) : "unknown reason");
        }
    }
}

}  // namespace

std::string writeTemporaryFile(const std::string& path, const std::string& what,
                               const std::function<void(std::ostream&)>& fill) {
    std::string tmpPath;
    std::FILE* file = createTemporary(path, what, tmpPath);
    std::string reason;
    try {
        CheckedFileBuf buf(file);
        std::ostream out(&buf);
        fill(out);
        out.flush();
        reason = buf.failure();
        if (reason.empty() && !out) reason = "the stream failed";
    } catch (...) {
        std::fclose(file);
        std::remove(tmpPath.c_str());
        throw;
    }
    errno = 0;
    if (std::fclose(file) != 0 && reason.empty()) reason = errno != 0 ? std::strerror(errno) : "close failed";
    if (reason.empty()) return tmpPath;
    std::remove(tmpPath.c_str());
    throw failed("write", what, path, reason);
}

void renameIntoPlace(const std::string& tmpPath, const std::string& path, const std::string& what) {
    errno = 0;
    if (std::rename(tmpPath.c_str(), path.c_str()) == 0) return;
    const std::string reason = errno != 0 ? std::strerror(errno) : "rename failed";
    std::remove(tmpPath.c_str());
    throw failed("write", what, path, reason);
}

void replaceFile(const std::string& path, const std::string& what,
                 const std::function<void(std::ostream&)>& fill) {
    renameIntoPlace(writeTemporaryFile(path, what, fill), path, what);
}

StagedFiles::~StagedFiles() {
    for (const Staged& file : staged_) std::remove(file.tmpPath.c_str());
}

std::string StagedFiles::stage(const std::string& path, const std::string& what,
                               const std::function<void(std::ostream&)>& fill) {
    staged_.push_back({writeTemporaryFile(path, what, fill), path, what});
    return staged_.back().tmpPath;
}

void StagedFiles::adopt(const std::string& tmpPath, const std::string& path, const std::string& what) {
    staged_.push_back({tmpPath, path, what});
}

void StagedFiles::commit() {
    // Renames within one folder only fail for reasons that fail the first
    // one too (permissions, a folder removed): the writes, where a full disk
    // shows, are all done by now.
    std::vector<Staged> pending;
    pending.swap(staged_);
    for (std::size_t i = 0; i < pending.size(); ++i) {
        try {
            renameIntoPlace(pending[i].tmpPath, pending[i].path, pending[i].what);
        } catch (...) {
            for (std::size_t k = i + 1; k < pending.size(); ++k) std::remove(pending[k].tmpPath.c_str());
            throw;
        }
    }
}

void reportFileSizeLimitAsWriteError() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace seedtools
