/*
 * Reads the atoms of an mmCIF file into ATOMStruct records. The whole stream is first split into
 * tokens, the atom_site loop is then cut out of them as column names plus one flat list of values,
 * and AtomSiteRows looks values up by row and column while the records are filled. Each token
 * carries its line number through these steps so that a refusal can point to it. Input that does
 * not fit ends in a FatalError from refuse, so the caller gets no partial list.
 */
#include "mmcif_atoms.h"

#include "fatal_error.h"
#include "number_text.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace seedtools {

namespace {

struct Token {
    std::string text;
    int line = 0;
    bool quoted = false;  // a quoted value or a text field: never a keyword or a tag
};

[[noreturn]] void refuse(const std::string& path, int line, const std::string& why) {
    throw FatalError(path + ":" + std::to_string(line) + ": " + why + "\n", 1, FatalError::Stream::Err);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string lower(std::string text) {
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF, which a plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The values of one line: blank-separated, a quoted value ending at its quote
// followed by a blank or the line's end, and a '#' that starts a value
// starting a comment to the line's end. False for a quote not closed on the line.
bool lineTokens(const std::string& line, int number, std::vector<Token>& tokens) {
    std::size_t i = 0;
    while (i < line.size()) {
        if (isBlank(line[i])) {
            ++i;
            continue;
        }
        // Tested only where a value starts, so the '#' in C#1 is an ordinary character.
        if (line[i] == '#') return true;
        if (line[i] == '\'' || line[i] == '"') {
            const char quote = line[i];
            std::size_t end = i + 1;
            // A quote character inside the value does not end it unless a blank or the line's end
            // follows. In 'O5'' the quote after the 5 is followed by another quote and is kept,
            // the next one closes, and the value is O5'.
            while (end < line.size() && !(line[end] == quote && (end + 1 == line.size() || isBlank(line[end + 1])))) {
                ++end;
            }
            if (end >= line.size()) return false;
            tokens.push_back({line.substr(i + 1, end - i - 1), number, true});
            i = end + 1;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && !isBlank(line[end])) ++end;
        tokens.push_back({line.substr(i, end - i), number, false});
        i = end;
    }
    return true;
}

std::vector<Token> fileTokens(std::istream& in, const std::string& path) {
    std::vector<Token> tokens;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Only a ';' in the first column opens a text field; elsewhere it is part of an ordinary
        // value.
        if (!line.empty() && line[0] == ';') {
            // A text field: every line up to the next that starts with ';'.
            const int first = number;
            std::string text = line.substr(1);
            bool closed = false;
            while (std::getline(in, line)) {
                ++number;
                if (!line.empty() && line[0] == ';') {
                    closed = true;
                    break;
                }
                text += "\n" + line;
            }
            if (!closed) refuse(path, first, "a text field that starts here is never closed");
            tokens.push_back({text, first, true});
            // Whatever follows the closing ';' on its line is still to be read as ordinary values,
            // so it goes on to lineTokens below.
            line = line.substr(1);
        }
        if (!lineTokens(line, number, tokens)) refuse(path, number, "a quoted value is not closed on its line");
    }
    return tokens;
}

// Tells whether a token ends the values of a loop. Quoted tokens do not, so a value such as '_x'
// or 'loop_' stays data. Keywords are compared in lower case, and "data_" and "save_" by their
// first five characters, because a name is attached to them.
bool endsLoop(const Token& token) {
    if (token.quoted) return false;
    const std::string word = lower(token.text);
    return word[0] == '_' || word == "loop_" || word.compare(0, 5, "data_") == 0 ||
           word.compare(0, 5, "save_") == 0 || word == "stop_" || word == "global_";
}

// The atom_site table: its column names (lower case, without the category)
// and its values row after row.
struct AtomSiteTable {
    std::map<std::string, std::size_t> columns;
    std::vector<Token> values;
};

// Finds the first loop whose first tag belongs to atom_site and copies its values. Items of that
// category given outside a loop are not picked up, and the result is then empty, as it is when no
// such loop exists.
std::optional<AtomSiteTable> atomSiteTable(const std::vector<Token>& tokens, const std::string& path) {
    const std::string category = "_atom_site.";
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].quoted || lower(tokens[i].text) != "loop_") continue;
        if (tokens[i + 1].quoted || lower(tokens[i + 1].text).compare(0, category.size(), category) != 0) continue;
        AtomSiteTable table;
        std::size_t k = i + 1;
        for (; k < tokens.size() && !tokens[k].quoted && tokens[k].text[0] == '_'; ++k) {
            // The map's size before the insertion is the column's index: the first tag gets 0, the
            // second 1.
            table.columns.insert({lower(tokens[k].text.substr(category.size())), table.columns.size()});
        }
        for (; k < tokens.size() && !endsLoop(tokens[k]); ++k) table.values.push_back(tokens[k]);
        // Values are assigned to columns by counting alone, so a remainder means that the rows
        // cannot be told apart reliably. With 21 columns, 43 values make two rows and 1 value left
        // over. The divisor is not 0, because the loop's first tag has already matched.
        if (table.values.size() % table.columns.size() != 0) {
            refuse(path, table.values.empty() ? tokens[i].line : table.values.back().line,
                   "the atom_site table's last row has " + std::to_string(table.values.size() % table.columns.size()) +
                       " of its " + std::to_string(table.columns.size()) + " values");
        }
        return table;
    }
    return std::nullopt;
}

// An unquoted '.' or '?' is how CIF writes a value that does not apply or is unknown; the same
// character in quotes is a real value.
bool missing(const Token& value) { return !value.quoted && (value.text == "." || value.text == "?"); }

// Reads the rows of the table through its column names.
class AtomSiteRows {
public:
    // Keeps a reference to the table, which therefore has to outlive this object.
    AtomSiteRows(const AtomSiteTable& table, std::string path) : table_(table), path_(std::move(path)) {}

    std::size_t size() const { return table_.values.size() / table_.columns.size(); }

    // The first of the columns the table has, or none.
    std::optional<std::size_t> column(std::initializer_list<const char*> names) const {
        // The order of the names is the order of preference, not the order of the columns in the
        // file.
        for (const char* name : names) {
            const auto found = table_.columns.find(name);
            if (found != table_.columns.end()) return found->second;
        }
        return std::nullopt;
    }
    std::size_t required(std::initializer_list<const char*> names) const {
        const std::optional<std::size_t> found = column(names);
        if (!found) {
            refuse(path_, table_.values.empty() ? 0 : table_.values.front().line,
                   std::string("the atom_site table has no column _atom_site.") + *names.begin());
        }
        return *found;
    }
    const Token& value(std::size_t row, std::size_t column) const {
        // Rows lie one after another in the flat list: with 21 columns, row 2 and column 3 give
        // position 45. Neither index is checked here.
        return table_.values[row * table_.columns.size() + column];
    }
    double number(std::size_t row, std::size_t column, const char* what) const {
        const Token& token = value(row, column);
        double result = 0.0;
        // There is no test for a missing value here; callers with an optional column make it
        // first.
        if (!parseDouble(token.text, result)) refuse(path_, token.line, std::string(what) + " \"" + token.text + "\" is not a number");
        return result;
    }
    int whole(std::size_t row, std::size_t column, const char* what) const {
        const Token& token = value(row, column);
        int result = 0;
        if (!parseInt(token.text, result)) refuse(path_, token.line, std::string(what) + " \"" + token.text + "\" is not a whole number");
        return result;
    }
    // The value of the first of the columns that the row does not leave missing.
    const Token* present(std::size_t row, std::initializer_list<std::optional<std::size_t>> columns) const {
        // Skips columns the table does not have as well as values the row leaves open, so the
        // second column serves row by row as a substitute for the first. The pointer refers into
        // the table; nullptr means that none of the columns had a value.
        for (const std::optional<std::size_t>& c : columns) {
            if (c && !missing(value(row, *c))) return &value(row, *c);
        }
        return nullptr;
    }

private:
    const AtomSiteTable& table_;
    std::string path_;
};

}  // namespace

// Resolves the column positions once, then turns each row of the first model into a record unless
// its alternate location rules it out. Where both exist, the auth_ names and numbers win over the
// label_ ones, row by row. Fields without a value keep the record's defaults or get the substitute
// given below.
std::vector<ATOMStruct> readMmcifAtoms(std::istream& in, const std::string& path) {
    const std::vector<Token> tokens = fileTokens(in, path);
    const std::optional<AtomSiteTable> table = atomSiteTable(tokens, path);
    // Refusing a table without values also guarantees the row 0 that is read below for the model
    // number.
    if (!table || table->values.empty()) refuse(path, 1, "no atom_site table: not an mmCIF file of atoms");
    const AtomSiteRows rows(*table, path);

    const std::size_t x = rows.required({"cartn_x"}), y = rows.required({"cartn_y"}), z = rows.required({"cartn_z"});
    const auto authAtom = rows.column({"auth_atom_id"}), labelAtom = rows.column({"label_atom_id"});
    const auto authResidue = rows.column({"auth_comp_id"}), labelResidue = rows.column({"label_comp_id"});
    const auto authChain = rows.column({"auth_asym_id"}), labelChain = rows.column({"label_asym_id"});
    const auto authNumber = rows.column({"auth_seq_id"}), labelNumber = rows.column({"label_seq_id"});
    const auto group = rows.column({"group_pdb"}), serial = rows.column({"id"});
    const auto altLoc = rows.column({"label_alt_id"}), insertion = rows.column({"pdbx_pdb_ins_code"});
    const auto occupancy = rows.column({"occupancy"}), bFactor = rows.column({"b_iso_or_equiv"});
    const auto element = rows.column({"type_symbol"}), model = rows.column({"pdbx_pdb_model_num"});
    // Called for its refusal only: at this point the column is known to be absent, so required
    // throws and names it.
    if (!authAtom && !labelAtom) rows.required({"auth_atom_id"});
    if (!authResidue && !labelResidue) rows.required({"auth_comp_id"});

    // Gives a blank for a missing value. A longer text is refused rather than cut, since chains
    // "AA" and "AB" would otherwise both become 'A'.
    const auto singleChar = [&](const Token* token, const char* what) {
        if (token == nullptr) return ' ';
        if (token->text.size() != 1) {
            refuse(path, token->line, std::string(what) + " \"" + token->text +
                                          "\" is longer than the one character a PDB line holds");
        }
        return token->text[0];
    };

    std::vector<ATOMStruct> atoms;
    // The model of the first row decides, whatever its number is, and is compared as text. Rows of
    // other models are passed over before their values are looked at.
    const std::string firstModel = model ? rows.value(0, *model).text : "";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (model && rows.value(r, *model).text != firstModel) continue;
        ATOMStruct atom;
        const Token* groupValue = rows.present(r, {group});
        atom.recName = groupValue ? groupValue->text : "ATOM";
        // The fallback "ATOM" passes this test, so groupValue is not null inside the branch.
        if (atom.recName != "ATOM" && atom.recName != "HETATM") {
            refuse(path, groupValue->line, "group_PDB \"" + atom.recName + "\" is neither ATOM nor HETATM");
        }
        // An atom without an id is numbered by its place among the atoms kept so far: after two
        // kept atoms it gets 3, however many rows were skipped between them.
        atom.serial = serial && !missing(rows.value(r, *serial)) ? rows.whole(r, *serial, "the atom id")
                                                                  : static_cast<int>(atoms.size()) + 1;
        const Token* name = rows.present(r, {authAtom, labelAtom});
        const Token* residue = rows.present(r, {authResidue, labelResidue});
        if (name == nullptr || residue == nullptr) {
            refuse(path, rows.value(r, x).line, "an atom without its atom or residue name");
        }
        atom.atmName = name->text;
        atom.resName = residue->text;
        atom.chainID = singleChar(rows.present(r, {authChain, labelChain}), "the chain name");
        atom.altLoc = singleChar(rows.present(r, {altLoc}), "the alternate location");
        // Keeps atoms without an alternate location and those marked 'A', so that one position is
        // not filled by several copies. The checks above have already run for a row dropped here;
        // its numbers are not parsed.
        if (atom.altLoc != ' ' && atom.altLoc != 'A') continue;
        atom.iCode = singleChar(rows.present(r, {insertion}), "the insertion code");
        // whole needs the column and not the token, so the choice between the two numbers is
        // written out here instead of going through present. With neither, resSeq stays 0.
        if (authNumber && !missing(rows.value(r, *authNumber))) {
            atom.resSeq = rows.whole(r, *authNumber, "the residue number");
        } else if (labelNumber && !missing(rows.value(r, *labelNumber))) {
            atom.resSeq = rows.whole(r, *labelNumber, "the residue number");
        }
        atom.x = static_cast<float>(rows.number(r, x, "Cartn_x"));
        atom.y = static_cast<float>(rows.number(r, y, "Cartn_y"));
        atom.z = static_cast<float>(rows.number(r, z, "Cartn_z"));
        // A missing occupancy stays 0, not 1, and a missing B factor is likewise left at 0.
        if (occupancy && !missing(rows.value(r, *occupancy))) {
            atom.occupancy = static_cast<float>(rows.number(r, *occupancy, "the occupancy"));
        }
        if (bFactor && !missing(rows.value(r, *bFactor))) {
            atom.tempFactor = static_cast<float>(rows.number(r, *bFactor, "the B factor"));
        }
        if (const Token* symbol = rows.present(r, {element})) atom.element = symbol->text;
        atoms.push_back(atom);
    }
    return atoms;
}

}  // namespace seedtools
