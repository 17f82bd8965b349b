/*
 * Derives short pocket names from seed file paths and replaces those that clash. chosenPocketName
 * sees one path at a time and cannot notice a clash, so keepNamesApart runs afterwards over the
 * complete list.
 */
#include "pocket_name.h"

#include <filesystem>
#include <map>

namespace seedtools {

namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string withoutSeedExtension(std::string name) {
    if (endsWith(name, ".gz")) name.resize(name.size() - 3);
    for (const char* extension : {".seeds", ".seed"}) {
        // The length test keeps a file called just .seed from ending up with an empty name.
        if (endsWith(name, extension) && name.size() > std::string(extension).size()) {
            name.resize(name.size() - std::string(extension).size());
            break;
        }
    }
    return name;
}

}  // namespace

bool parsePocketNames(const std::string& text, PocketNames& names) {
    if (text == "chosen") {
        names = PocketNames::Chosen;
    } else if (text == "path") {
        names = PocketNames::Path;
    } else {
        return false;
    }
    return true;
}

std::string chosenPocketName(const std::string& path, bool onDisk) {
    fs::path file = fs::path(path).lexically_normal();
    const std::string stem = withoutSeedExtension(file.filename().string());
    if (stem != "protein" && stem != "pocket") return stem;
    // A bare pocket.seed shows no folder; made absolute from /sets/1abc, it yields 1abc.
    if (onDisk) {
        std::error_code error;
        const fs::path absolute = fs::absolute(file, error);
        if (!error) file = absolute.lexically_normal();
    }
    const std::string folder = file.parent_path().filename().string();
    return folder.empty() || folder == ".." ? stem : folder;
}

void keepNamesApart(std::vector<std::string>& names, const std::vector<std::string>& fallback) {
    std::map<std::string, int> uses;
    for (const std::string& name : names) ++uses[name];
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Uses were counted before any replacement, so every holder of a shared name gives way,
        // the first included.
        if (uses[names[i]] > 1) names[i] = fallback[i];
    }
}

}  // namespace seedtools
