# cmake -DINPUT=file -DOUTPUT=file.cpp -DNAME=function -P embed_text.cmake
# Writes a source file defining `std::string_view NAME()` that returns the
# input's bytes, cut into raw string literals of a size every compiler takes.
file(READ ${INPUT} text)
string(LENGTH "${text}" length)
set(chunk 30000)
file(WRITE ${OUTPUT} "// Made from ${INPUT} by embed_text.cmake.\n#include <string>\n#include <string_view>\n\nnamespace seedtools {\n\n")
file(APPEND ${OUTPUT} "std::string_view ${NAME}() {\n    static const std::string text = std::string()")
set(start 0)
while(start LESS length)
  string(SUBSTRING "${text}" ${start} ${chunk} part)
  file(APPEND ${OUTPUT} "\n        + R\"embedded(${part})embedded\"")
  math(EXPR start "${start} + ${chunk}")
endwhile()
file(APPEND ${OUTPUT} ";\n    return text;\n}\n\n}  // namespace seedtools\n")
