// driver-result: one field of a DOS driver's RESULT.TXT, for the scripts, through the one
// reader of the file (the fields: driver_result.md).
//
//   driver-result FILE [rows|return_code|exit_type|started|child_ticks|get_time_calls|tick_calls]

#include "driver_result.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

int refuse(const std::string& why) {
    std::cerr << "driver-result: " << why << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        return refuse("usage: driver-result FILE [FIELD]");
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        return refuse(std::string("no result file ") + argv[1]);
    }
    std::ostringstream text;
    text << file.rdbuf();
    const auto result = parse_driver_result(text.str());
    if (!result) {
        return refuse(std::string(argv[1]) + " is incomplete or not a driver's result file");
    }
    const std::string field = argc == 3 ? argv[2] : "rows";
    if (field == "rows") {
        for (int row = 1; row <= static_cast<int>(result->rows.size()); ++row) {
            std::cout << trimmed_row(*result, row) << "\n";
        }
    } else if (field == "return_code") {
        std::cout << result->return_code << "\n";
    } else if (field == "exit_type") {
        std::cout << result->exit_type << "\n";
    } else if (field == "started") {
        std::cout << result->started << "\n";
    } else if (field == "child_ticks") {
        std::cout << result->child_ticks << "\n";
    } else if (field == "get_time_calls") {
        std::cout << result->get_time_calls << "\n";
    } else if (field == "tick_calls") {
        const char* separator = "";
        for (const long calls : result->tick_calls) {
            std::cout << separator << calls;
            separator = " ";
        }
        std::cout << "\n";
    } else {
        return refuse("unknown field " + field);
    }
    return 0;
}
