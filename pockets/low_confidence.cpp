/*
 * Reads a tab-separated list of doubtful residues and judges a pocket by how many of its lining
 * residues are on it. readLowConfidence() fills the two sets through add(), flags() looks one
 * residue up in them, and verdict() counts the flagged ones.
 */
#include "low_confidence.h"

#include "fatal_error.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace seedtools {

bool LowConfidence::flags(const LiningResidue& residue) const {
    // Without a chain to compare, the set keyed on number and name alone decides; add() enters
    // each listed residue there too.
    if (residue.chain == '\0' || residue.chain == ' ') return anyChain_.count({residue.resSeq, residue.resName}) > 0;
    // A residue listed without a chain is flagged in every chain.
    return residues_.count({residue.chain, residue.resSeq, residue.resName}) > 0 ||
           residues_.count({' ', residue.resSeq, residue.resName}) > 0;
}

std::string LowConfidence::verdict(const std::vector<LiningResidue>& lining) const {
    std::size_t flagged = 0;
    for (const LiningResidue& residue : lining) flagged += flags(residue) ? 1 : 0;
    // Doubling the count avoids a fraction: 2 of 4 flagged is still "ok", 3 of 4 is "low", and an
    // empty lining gives "ok".
    return 2 * flagged > lining.size() ? "low" : "ok";
}

LowConfidence readLowConfidence(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw FatalError("--low-confidence " + path + ": cannot be opened\n", 1);
    LowConfidence result;
    std::string line;
    int number = 0;
    bool header = false;
    while (std::getline(in, line)) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream split(line);
        // A leading tab yields an empty first field, which is how a blank chain survives; an empty
        // field at the very end of the line is dropped.
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        const auto bad = [&](const std::string& why) {
            return FatalError(path + ":" + std::to_string(number) + ": " + why + ": \"" + line + "\"\n", 1);
        };
        if (!header) {
            // The confidence column is not checked here, nor is its value read from the residue
            // lines.
            if (fields.size() < 3 || fields[0] != "chain" || fields[1] != "resSeq" || fields[2] != "resName") {
                throw bad("the header \"chain, resSeq, resName, confidence\" is missing");
            }
            header = true;
            continue;
        }
        if (fields.size() < 3 || fields[2].empty()) throw bad("a chain, a residue number and a name are needed");
        int resSeq = 0;
        const std::string& text = fields[1];
        const auto parsed = std::from_chars(text.data(), text.data() + text.size(), resSeq);
        // The number must fill the whole field, so "12A" or " 12" is refused, as is a value too
        // large for an int.
        if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size()) throw bad("not a residue number");
        // A blank chain is written as an empty field.
        const char chain = fields[0].empty() ? ' ' : fields[0][0];
        if (fields[0].size() > 1) throw bad("a chain is one character");
        result.add(chain, resSeq, fields[2]);
    }
    // A file with a header but no residues passes and flags nothing.
    if (!header) throw FatalError("--low-confidence " + path + ": no header line\n", 1);
    return result;
}

}  // namespace seedtools
