// tallowfin-cli: Libraries, indexing and searching without a window.
#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv) {
    CLI::App app{"Tallowfin command-line companion", "tallowfin-cli"};
    app.set_version_flag("--version", "tallowfin-cli 0.1.0");
    app.require_subcommand(0, 1);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int rc = app.exit(e);
        return rc == 0 ? 0 : 2;
    }
    if (argc == 1) std::cout << app.help();
    return 0;
}
