// Entry point of the `game` executable: parse the command line, then run.
#include <iostream>

#include "app/App.h"
#include "app/AppOptions.h"

int main(int argc, char** argv) {
  game::AppOptions options;
  int code = game::ParseOptions(argc, argv, options, std::cout, std::cerr);
  if (code >= 0) return code;
  return game::RunGame(options);
}
