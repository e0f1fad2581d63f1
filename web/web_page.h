// The page's files, built into the program (no file on disk, nothing from
// elsewhere): web/page/index.html, page.js, page.css and icon.svg.
#pragma once

#include <string_view>

namespace lv::web {

std::string_view pageHtml();
std::string_view pageScript();
std::string_view pageStyle();
std::string_view pageIcon();

}  // namespace lv::web
