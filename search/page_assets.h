#pragma once

#include <string_view>

namespace seedtools {

// The files the results page is made of, compiled into the program from
// search/page/ and third_party/ so that the page needs nothing else.
std::string_view embeddedViewerScript();  // 3Dmol.js
std::string_view embeddedPageScript();
std::string_view embeddedPageStyle();
std::string_view embeddedPageBody();

}  // namespace seedtools
