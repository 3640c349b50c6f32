/*
 * Passes the arguments after the program's name to TQPackMain and returns its result.
 */
#include "TQPackCommands.h"

#include <iostream>

int main(int argc, char** argv)
{
    return Tolvark::Tools::TQPackMain(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
