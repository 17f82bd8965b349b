#include "fatal_error.h"
#include "numeric_seed_file.h"
#include "replace_file.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cout << "Usage: seedconvert LABELLED NUMERIC\n"
                     "  LABELLED  seed descriptor file as seeddesc writes it\n"
                     "  NUMERIC   file to write in the numeric form that seedmatch reads\n";
        return 1;
    }
    reportFileSizeLimitAsWriteError();
    try {
        convertLabelledSeedFile(argv[1], argv[2]);
    } catch (const FatalError& error) {
        std::cout << error.message;
        return error.status;
    } catch (const std::exception& error) {
        // Anything else (memory, a system error) still ends as one line.
        std::cout << "seedconvert: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
