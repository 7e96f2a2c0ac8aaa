#pragma once

// The application's identity, from the attributes "product", "version" and
// "publisher" of "root/app" in "xml/app.xml".  Each is read on first use and
// kept; a missing file, element or attribute gives the default, which is
// kept in memory only (nothing is written into the installation).

#include <string>

namespace vanto::quobel_game::vor_lane {

// The attribute of the element at the "/"-separated path in the XML file,
// narrowed to windows-1251; the default when there is none.
std::string read_app_value(const std::string& name, const std::string& default_value, const std::string& file,
                           const std::string& element_path);

const std::string& app_publisher(); // default "tansyworks"
const std::string& app_product();   // default "UnnamedProduct"
const std::string& app_version();   // default "1.000"

// The per-user folder postfix: company, "/", product, "/", publisher.
std::string user_path_postfix(const std::string& company);

// The fixed company name of the registry key and the user folder.
inline const std::string company_name{"Tarvik"};

} // namespace vanto::quobel_game::vor_lane
