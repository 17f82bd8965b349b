#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace seedtools {

// Writes a PyMOL script that saves its picture under the file name it is
// given (a plain name, in the script's folder).
using PymolScriptWriter = std::function<void(std::ostream& out, const std::string& pictureName)>;

// Renders a picture in `folder` (empty: the working folder): writes the
// script into a temporary file of that folder and runs `pymol -cq` on it
// there, with the folder of the pymol found on PATH put first on the child's
// PATH (PyMOL's launchers, such as Debian's, start the `python3` found first
// on PATH, and the one installed beside the launcher is the one that has the
// pymol module). PyMOL parses the name of the script it is given as a
// command, so both temporary names are made here of letters alone: no name
// from outside reaches PyMOL's command line.
//
// Returns the path of the temporary picture, which the caller renames into
// place or removes; the temporary script is removed either way. Returns an
// empty string when no pymol is on PATH. Throws FatalError (status 1, on
// standard error) with PyMOL's last output lines when PyMOL cannot be
// started, fails, or leaves no picture.
std::string renderPymolPicture(const std::string& folder, const PymolScriptWriter& writeScript);

}  // namespace seedtools
