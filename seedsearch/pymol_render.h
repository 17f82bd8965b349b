#pragma once

#include <string>

enum class RenderOutcome { Rendered, PymolMissing };

// Runs `pymol -cq SCRIPT` in the script's folder, with the folder of the
// pymol found on PATH put first on the child's PATH (PyMOL's launchers, such
// as Debian's, start the `python3` found first on PATH, and the one installed
// beside the launcher is the one that has the pymol module). The script must
// write `picture` (a path as the caller sees it). PymolMissing when no pymol
// is on PATH; throws FatalError (status 1, on standard error) with PyMOL's
// last output lines when PyMOL cannot be started, fails, or leaves no
// picture.
RenderOutcome renderPymolScript(const std::string& script, const std::string& picture);
